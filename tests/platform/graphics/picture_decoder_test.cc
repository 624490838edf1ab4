/*
 * Feeds pictures built in memory to DecodePicture and checks the resulting cairo surface, its size
 * and the too_large flag. BMP and SGI files are put together byte by byte, so that header fields
 * can be set freely or damaged; JPEG, PNG, GIF and TIFF files are written by FreeImage from
 * generated pixels. The tests cover alpha handling, broken headers, scaling into a box, the pixel
 * limit and silence on stderr.
 */
#include "platform/graphics/picture_decoder.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/surface_pixels.h"

namespace plat {
namespace {

using test_support::SurfacePixels;

// Writes low byte first, as BMP and GIF store their numbers. The caller makes sure that the bytes
// at |at| exist.
void Put16(std::vector<uint8_t>* v, size_t at, uint16_t x) {
  (*v)[at] = static_cast<uint8_t>(x);
  (*v)[at + 1] = static_cast<uint8_t>(x >> 8);
}
void Put32(std::vector<uint8_t>* v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) (*v)[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// A 2 x 2 BMP: red and green on top, blue and white below, every pixel with
// |alpha| in its fourth byte at 32 bits; the header of |info_size| bytes
// carries the usual bit-field masks when it has room for them.
std::vector<uint8_t> Bmp(uint32_t info_size, uint16_t bpp, uint32_t compression, uint8_t alpha) {
  const size_t row = 8;  // 2 x 3 bytes padded to 8, or 2 x 4
  // The file header takes 14 bytes and the info header follows it, so a 40-byte header puts the
  // pixels at 54 and a 124-byte one at 138.
  const size_t pixels_at = 14 + info_size;
  // Everything starts as zero, so header fields not set below and the two padding bytes of a
  // 24-bit row need no code.
  std::vector<uint8_t> v(pixels_at + 2 * row, 0);
  v[0] = 'B';
  v[1] = 'M';
  Put32(&v, 2, static_cast<uint32_t>(v.size()));
  Put32(&v, 10, static_cast<uint32_t>(pixels_at));
  Put32(&v, 14, info_size);
  Put32(&v, 18, 2);
  Put32(&v, 22, 2);  // bottom-up
  Put16(&v, 26, 1);
  Put16(&v, 28, bpp);
  Put32(&v, 30, compression);
  Put32(&v, 34, static_cast<uint32_t>(2 * row));
  // The masks begin at 54, right after the first 40 bytes of the info header. Three of them need
  // 40 + 12 = 52 bytes and the alpha mask needs 56; in a shorter header these writes would land in
  // the pixels.
  if (info_size >= 52) {
    Put32(&v, 54, 0x00FF0000);
    Put32(&v, 58, 0x0000FF00);
    Put32(&v, 62, 0x000000FF);
  }
  if (info_size >= 56) Put32(&v, 66, 0xFF000000);
  // Rows bottom first, pixels blue, green, red (, alpha).
  const uint8_t rows[2][2][3] = {{{0xFF, 0, 0}, {0xFF, 0xFF, 0xFF}}, {{0, 0, 0xFF}, {0, 0xFF, 0}}};
  // The first row in the file is the bottom one because the height is positive: blue and white
  // come first, red and green second.
  for (int y = 0; y < 2; ++y) {
    uint8_t* p = &v[pixels_at + y * row];
    for (int x = 0; x < 2; ++x) {
      for (int c = 0; c < 3; ++c) *p++ = rows[y][x][c];
      if (bpp == 32) *p++ = alpha;
    }
  }
  return v;
}

// The bytes FreeImage writes for |dib| in |format|.
std::vector<uint8_t> Encode(FIBITMAP* dib, FREE_IMAGE_FORMAT format, int flags = 0) {
  // Passing no buffer makes FreeImage open a memory stream that grows as it is written.
  FIMEMORY* memory = FreeImage_OpenMemory(nullptr, 0);
  std::vector<uint8_t> out;
  // If the format cannot be written the result stays empty, which callers check before they use
  // it.
  if (FreeImage_SaveToMemory(format, dib, memory, flags)) {
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    // The acquired pointer refers to the stream's own buffer, so the bytes must be copied before
    // the stream is closed.
    out.assign(data, data + size);
  }
  FreeImage_CloseMemory(memory);
  return out;
}

// A 24-bit picture of |w| x |h| in |format|, a gradient so it compresses
// like a photo.
std::vector<uint8_t> Picture(int w, int h, FREE_IMAGE_FORMAT format, int flags = 0) {
  FIBITMAP* dib = FreeImage_Allocate(w, h, 24);
  for (int y = 0; y < h; ++y) {
    BYTE* p = FreeImage_GetScanLine(dib, y);
    for (int x = 0; x < w; ++x, p += 3) {
      // Dividing by w rather than w - 1 keeps the value below 255 and also works for a width of 1.
      p[FI_RGBA_RED] = static_cast<BYTE>(x * 255 / w);
      p[FI_RGBA_GREEN] = static_cast<BYTE>(y * 255 / h);
      p[FI_RGBA_BLUE] = 0x80;
    }
  }
  std::vector<uint8_t> out = Encode(dib, format, flags);
  FreeImage_Unload(dib);
  return out;
}

// With alpha 0x80 the colours come out premultiplied: full red becomes 0x80800000, since 0xFF x
// 0x80 / 0xFF is 0x80. When the alpha byte of every pixel is zero the picture counts as opaque,
// otherwise it would be invisible.
TEST(PictureDecoderTest, BmpHeaderVersionsAndAlpha) {
  constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
                     kWhite = 0xFFFFFFFF;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> pixels;  // top-left first, premultiplied
  } kCases[] = {
      {"plain header, 24 bits", Bmp(40, 24, 0, 0), {kRed, kGreen, kBlue, kWhite}},
      {"version 5 header, 24 bits", Bmp(124, 24, 0, 0), {kRed, kGreen, kBlue, kWhite}},
      {"version 5 header, 32-bit bit fields with alpha", Bmp(124, 32, 3, 0x80),
       {0x80800000, 0x80008000, 0x80000080, 0x80808080}},
      {"version 4 header, 32-bit bit fields", Bmp(108, 32, 3, 0xFF),
       {kRed, kGreen, kBlue, kWhite}},
      {"version 3 header, alpha bit fields", Bmp(56, 32, 6, 0xFF), {kRed, kGreen, kBlue, kWhite}},
      {"plain header, 32 bits, alpha bytes all zero", Bmp(40, 32, 0, 0),
       {kRed, kGreen, kBlue, kWhite}},
      {"version 5 header, bit fields, alpha bytes all zero", Bmp(124, 32, 3, 0),
       {kRed, kGreen, kBlue, kWhite}},
  };
  for (const auto& c : kCases) {
    // The last three arguments are the box width, box height and pixel limit; zero switches each
    // of them off.
    DecodedPicture picture = DecodePicture(c.bytes.data(), c.bytes.size(), 0, 0, 0);
    ASSERT_TRUE(picture.surface) << c.what;
    EXPECT_EQ(SurfacePixels(picture.surface.get()), c.pixels) << c.what;
  }
}

TEST(PictureDecoderTest, DamagedBmpHeadersDecodeToNothing) {
  std::vector<uint8_t> cut = Bmp(124, 32, 3, 0xFF);
  // Leaves 74 bytes, so the file ends within the 124-byte header it announces.
  cut.resize(14 + 60);
  std::vector<uint8_t> offset_past_end = Bmp(124, 32, 3, 0xFF);
  // The whole file is 14 + 124 + 16 = 154 bytes long.
  Put32(&offset_past_end, 10, 100000);
  std::vector<uint8_t> offset_in_header = Bmp(124, 32, 3, 0xFF);
  // The header ends at 138, so pixels at 20 would overlap it.
  Put32(&offset_in_header, 10, 20);
  std::vector<uint8_t> huge_width = Bmp(124, 32, 3, 0xFF);
  // The largest signed 32-bit width: at four bytes per pixel a row no longer fits in 32 bits.
  Put32(&huge_width, 18, 0x7FFFFFFF);
  for (const std::vector<uint8_t>* bytes : {&cut, &offset_past_end, &offset_in_header,
                                            &huge_width}) {
    DecodedPicture picture = DecodePicture(bytes->data(), bytes->size(), 0, 0, 1u << 26);
    EXPECT_FALSE(picture.surface) << (bytes - &cut);
  }
}

// The smaller of the two ratios decides the scale. For 2000 x 1500 in 700 x 500 that is 500 /
// 1500, which gives 666.67 x 500, and the width is cut to 666. The limit is inclusive: 100 x 50 is
// exactly 5000 and passes.
TEST(PictureDecoderTest, PicturesAreScaledToFitAndLargeOnesRefused) {
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int max_w, max_h;
    uint64_t max_pixels;
    int width, height;  // of the surface; 0 for none
    bool too_large;
  } kCases[] = {
      {"photo scaled into the box", Picture(2000, 1500, FIF_JPEG, 92), 700, 500, 0, 666, 500,
       false},
      {"wide picture scaled by its width", Picture(1200, 300, FIF_PNG), 256, 256, 0, 256, 64,
       false},
      {"small picture never enlarged", Picture(120, 80, FIF_PNG), 256, 256, 0, 120, 80, false},
      {"no box: its own size", Picture(300, 200, FIF_JPEG, 92), 0, 0, 0, 300, 200, false},
      {"more pixels than allowed", Picture(3000, 2000, FIF_PNG), 256, 256, 5000000, 0, 0, true},
      {"just within the pixel limit", Picture(100, 50, FIF_PNG), 256, 256, 5000, 100, 50, false},
  };
  for (const auto& c : kCases) {
    ASSERT_FALSE(c.bytes.empty()) << c.what;
    DecodedPicture picture =
        DecodePicture(c.bytes.data(), c.bytes.size(), c.max_w, c.max_h, c.max_pixels);
    EXPECT_EQ(picture.too_large, c.too_large) << c.what;
    // A zero width marks the rows that must give no surface, whose size therefore cannot be asked
    // for.
    if (c.width) {
      ASSERT_TRUE(picture.surface) << c.what;
      EXPECT_EQ(cairo_image_surface_get_width(picture.surface.get()), c.width) << c.what;
      EXPECT_EQ(cairo_image_surface_get_height(picture.surface.get()), c.height) << c.what;
    } else {
      EXPECT_FALSE(picture.surface) << c.what;
    }
  }
  // The picture's own size is known also when it is refused.
  std::vector<uint8_t> big = Picture(3000, 2000, FIF_PNG);
  // 3000 x 2000 is 6,000,000 pixels, above the 5,000,000 allowed. The reported size is that of the
  // source, not of the 256 x 256 box.
  DecodedPicture refused = DecodePicture(big.data(), big.size(), 256, 256, 5000000);
  EXPECT_EQ(refused.width, 3000);
  EXPECT_EQ(refused.height, 2000);
}

// An 8-bit GIF of |w| x |h|.
std::vector<uint8_t> Gif(int w, int h) {
  // One byte per pixel, holding a palette index rather than a colour.
  FIBITMAP* dib = FreeImage_Allocate(w, h, 8);
  for (int y = 0; y < h; ++y) {
    BYTE* p = FreeImage_GetScanLine(dib, y);
    for (int x = 0; x < w; ++x) p[x] = static_cast<BYTE>(x + y);
  }
  std::vector<uint8_t> out = Encode(dib, FIF_GIF);
  FreeImage_Unload(dib);
  return out;
}

// The same GIF claiming |w| x |h| for its screen and its first picture.
std::vector<uint8_t> GifClaiming(std::vector<uint8_t> gif, uint16_t w, uint16_t h) {
  Put16(&gif, 6, w);
  Put16(&gif, 8, h);
  // The screen header takes 13 bytes. If the top bit of byte 10 is set, a colour table of 3 x
  // 2^(n+1) bytes follows, n being the low three bits: n = 7 gives 768 bytes, so the next block
  // starts at 781.
  size_t at = 13 + ((gif[10] & 0x80) ? 3u << ((gif[10] & 7) + 1) : 0);
  // Skips extension blocks: two bytes of introducer and label, then sub-blocks that each start
  // with their length, up to a zero length.
  while (at < gif.size() && gif[at] == 0x21) {
    at += 2;
    while (gif[at] != 0) at += 1u + gif[at];
    ++at;
  }
  // 0x2C starts the picture's own header, where two bytes each for left and top come before the
  // width at 5 and the height at 7. The checked at() throws if the walk ran past the end.
  EXPECT_EQ(gif.at(at), 0x2C);
  Put16(&gif, at + 5, w);
  Put16(&gif, at + 7, h);
  return gif;
}

// An uncompressed grey SGI picture of |w| x |h|: FreeImage reads no size of
// it without its pixels.
std::vector<uint8_t> Sgi(uint16_t w, uint16_t h) {
  // A 512-byte header, then one byte per pixel.
  std::vector<uint8_t> v(512 + size_t{w} * h, 0);
  // SGI files store the high byte first, unlike Put16 above.
  auto put16 = [&v](size_t at, uint16_t x) {
    v[at] = static_cast<uint8_t>(x >> 8);
    v[at + 1] = static_cast<uint8_t>(x);
  };
  put16(0, 474);  // magic
  v[3] = 1;       // a byte per channel
  put16(4, 2);    // dimensions
  put16(6, w);
  put16(8, h);
  put16(10, 1);  // channels
  v[19] = 255;   // largest value
  for (size_t i = 512; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

// 20000 x 6000 claims 120,000,000 pixels against a limit of 100,000,000, so the GIF is refused by
// its header although it holds only 40 x 30. If the size cannot be learned beforehand, a limit
// means no decoding, but too_large stays false because nothing was measured; the same SGI file
// decodes without a limit.
TEST(PictureDecoderTest, WithALimitTheSizeIsKnownBeforeDecoding) {
  const std::vector<uint8_t> gif = Gif(40, 30);
  ASSERT_FALSE(gif.empty());
  const std::vector<uint8_t> sgi = Sgi(40, 30);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    uint64_t max_pixels;
    bool decoded, too_large;
  } kCases[] = {
      {"GIF within the limit", gif, 5000, true, false},
      {"GIF without a limit", gif, 0, true, false},
      {"GIF claiming more pixels than allowed", GifClaiming(gif, 20000, 6000), 100000000, false,
       true},
      {"GIF cut before its picture", std::vector<uint8_t>(gif.begin(), gif.begin() + 13), 5000,
       false, false},
      {"SGI with a limit", sgi, 5000, false, false},
      {"SGI without a limit", sgi, 0, true, false},
  };
  for (const auto& c : kCases) {
    DecodedPicture picture = DecodePicture(c.bytes.data(), c.bytes.size(), 0, 0, c.max_pixels);
    EXPECT_EQ(static_cast<bool>(picture.surface), c.decoded) << c.what;
    EXPECT_EQ(picture.too_large, c.too_large) << c.what;
    if (c.decoded) {
      EXPECT_EQ(cairo_image_surface_get_width(picture.surface.get()), 40) << c.what;
    }
  }
}

TEST(PictureDecoderTest, TiffPicturesDecodeWithoutWritingToStderr) {
  std::vector<uint8_t> tiff = Picture(40, 30, FIF_TIFF);
  ASSERT_FALSE(tiff.empty());
  FILE* capture = tmpfile();
  ASSERT_NE(capture, nullptr);
  // Sends out text that is already buffered, so it does not end up in the capture.
  fflush(stderr);
  const int saved = dup(2);
  // Redirects descriptor 2 itself, which also catches libraries that write there without going
  // through this program's streams.
  dup2(fileno(capture), 2);
  DecodedPicture picture = DecodePicture(tiff.data(), tiff.size(), 0, 0, 0);
  fflush(stderr);
  // The real stderr is put back before any assertion can leave the test; an early return would
  // keep it pointing at the capture.
  dup2(saved, 2);
  close(saved);
  fseek(capture, 0, SEEK_END);
  const long written = ftell(capture);
  std::string text(static_cast<size_t>(written), '\0');
  rewind(capture);
  if (written > 0) fread(&text[0], 1, text.size(), capture);
  fclose(capture);
  ASSERT_TRUE(picture.surface);
  EXPECT_EQ(cairo_image_surface_get_width(picture.surface.get()), 40);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace plat
