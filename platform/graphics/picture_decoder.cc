#include "platform/graphics/picture_decoder.h"

#include <FreeImage.h>
#include <string.h>
#include <tiffio.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/graphics/bmp_header.h"

namespace plat {

namespace {

// libtiff prints every unknown tag FreeImage asks about; a failed read is
// reported through the load's result anyway.
void SilenceTiffMessages() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

struct DibDeleter {
  void operator()(FIBITMAP* dib) const { FreeImage_Unload(dib); }
};
using ScopedDib = std::unique_ptr<FIBITMAP, DibDeleter>;

struct MemoryCloser {
  void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};

// Windows ignores the fourth byte of such pixels; all zero means no alpha.
void MakeOpaqueWhenAlphaIsEmpty(FIBITMAP* dib) {
  if (FreeImage_GetBPP(dib) != 32 || FreeImage_GetImageType(dib) != FIT_BITMAP) return;
  const unsigned width = FreeImage_GetWidth(dib), height = FreeImage_GetHeight(dib);
  for (unsigned y = 0; y < height; ++y) {
    const BYTE* row = FreeImage_GetScanLine(dib, static_cast<int>(y));
    for (unsigned x = 0; x < width; ++x)
      if (row[x * 4 + FI_RGBA_ALPHA] != 0) return;
  }
  for (unsigned y = 0; y < height; ++y) {
    BYTE* row = FreeImage_GetScanLine(dib, static_cast<int>(y));
    for (unsigned x = 0; x < width; ++x) row[x * 4 + FI_RGBA_ALPHA] = 0xFF;
  }
}

// The size that fits |width| x |height| into the box, never larger.
void FitInto(unsigned width, unsigned height, int max_width, int max_height, unsigned* out_w,
             unsigned* out_h) {
  *out_w = width;
  *out_h = height;
  if (max_width <= 0 || max_height <= 0) return;
  if (width <= static_cast<unsigned>(max_width) && height <= static_cast<unsigned>(max_height))
    return;
  const double scale = std::min(static_cast<double>(max_width) / width,
                                static_cast<double>(max_height) / height);
  *out_w = std::max(1u, static_cast<unsigned>(width * scale));
  *out_h = std::max(1u, static_cast<unsigned>(height * scale));
}

// The sizes of a GIF's logical screen and of its first picture, read from
// its blocks: FreeImage cannot tell them without decoding the picture.
bool GifSizes(const uint8_t* data, size_t size, unsigned* screen_w, unsigned* screen_h,
              unsigned* picture_w, unsigned* picture_h) {
  auto get16 = [data](size_t at) { return unsigned{data[at]} | unsigned{data[at + 1]} << 8; };
  if (size < 13 || memcmp(data, "GIF", 3) != 0) return false;
  *screen_w = get16(6);
  *screen_h = get16(8);
  size_t at = 13;
  if (data[10] & 0x80) at += 3u << ((data[10] & 7) + 1);  // global colour table
  while (at < size) {
    if (data[at] == 0x2C) {  // image descriptor
      if (size - at < 10) return false;
      *picture_w = get16(at + 5);
      *picture_h = get16(at + 7);
      return true;
    }
    if (data[at] != 0x21 || size - at < 2) return false;  // only extensions come first
    at += 2;
    while (at < size && data[at] != 0) at += 1u + data[at];  // its data blocks
    ++at;
  }
  return false;
}

// The size of the picture as far as it can be told without its pixels.
bool SizeWithoutPixels(FIMEMORY* memory, FREE_IMAGE_FORMAT format, const uint8_t* data,
                       size_t size, unsigned* width, unsigned* height, uint64_t* pixels) {
  if (format == FIF_GIF) {
    unsigned screen_w, screen_h;
    if (!GifSizes(data, size, &screen_w, &screen_h, width, height)) return false;
    // FreeImage may allocate either.
    *pixels = std::max(uint64_t{screen_w} * screen_h, uint64_t{*width} * *height);
    return *width && *height;
  }
  if (!FreeImage_FIFSupportsNoPixels(format)) return false;
  FreeImage_SeekMemory(memory, 0, SEEK_SET);
  ScopedDib header(FreeImage_LoadFromMemory(format, memory, FIF_LOAD_NOPIXELS));
  if (!header) return false;
  *width = FreeImage_GetWidth(header.get());
  *height = FreeImage_GetHeight(header.get());
  *pixels = uint64_t{*width} * *height;
  return *width && *height;
}

}  // namespace

DecodedPicture DecodePicture(const uint8_t* data, size_t size, int max_width, int max_height,
                             uint64_t max_pixels) {
  DecodedPicture out;
  if (!data || size == 0) return out;
  SilenceTiffMessages();
  std::vector<uint8_t> rewritten;
  const bool bmp32 = IsBmp32(data, size);
  if (RewriteBmpHeader(data, size, &rewritten)) {
    data = rewritten.data();
    size = rewritten.size();
  }
  if (size > std::numeric_limits<DWORD>::max()) return out;
  std::unique_ptr<FIMEMORY, MemoryCloser> memory(
      FreeImage_OpenMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size)));
  if (!memory) return out;
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory.get(), 0);
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return out;

  // With a limit, the size first: a picture whose size cannot be told
  // without decoding it is not decoded.
  if (max_pixels) {
    unsigned width = 0, height = 0;
    uint64_t pixels = 0;
    if (!SizeWithoutPixels(memory.get(), format, data, size, &width, &height, &pixels))
      return out;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    if (pixels > max_pixels) {
      out.too_large = true;
      return out;
    }
  }

  int flags = 0;
  // A JPEG is decoded at a fraction of its size that still covers the box.
  if (format == FIF_JPEG && max_width > 0 && max_height > 0)
    flags = std::min(std::max(max_width, max_height), 0xFFFF) << 16;
  FreeImage_SeekMemory(memory.get(), 0, SEEK_SET);
  ScopedDib dib(FreeImage_LoadFromMemory(format, memory.get(), flags));
  if (!dib || !FreeImage_HasPixels(dib.get())) return out;
  const unsigned width = FreeImage_GetWidth(dib.get());
  const unsigned height = FreeImage_GetHeight(dib.get());
  if (width == 0 || height == 0) return out;
  if (out.width == 0) {
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
  }
  if (max_pixels && uint64_t{width} * height > max_pixels) {
    out.too_large = true;
    return out;
  }
  if (format == FIF_BMP && bmp32) MakeOpaqueWhenAlphaIsEmpty(dib.get());

  unsigned fit_w, fit_h;
  FitInto(width, height, max_width, max_height, &fit_w, &fit_h);
  if (fit_w != width || fit_h != height) {
    ScopedDib scaled(FreeImage_Rescale(dib.get(), static_cast<int>(fit_w),
                                       static_cast<int>(fit_h), FILTER_BILINEAR));
    if (!scaled) {
      // Pixel types the scaler does not take are made 32-bit first.
      ScopedDib rgba(FreeImage_ConvertTo32Bits(dib.get()));
      if (rgba)
        scaled.reset(FreeImage_Rescale(rgba.get(), static_cast<int>(fit_w),
                                       static_cast<int>(fit_h), FILTER_BILINEAR));
    }
    if (!scaled) return out;
    dib = std::move(scaled);
  }
  out.surface.reset(SurfaceFromFreeImage(dib.get()));
  return out;
}

}  // namespace plat
