/*
 * Turns the bytes of skin pictures into Cairo surfaces and keeps the results by name. A lookup
 * goes to the still or the animated map first; on a miss it reads the bytes through SkinResources,
 * decodes them and stores the outcome, even a null one. PNG data goes straight to Cairo, while
 * other formats pass through a FreeImage bitmap that is flipped and premultiplied. Animated
 * decoding falls back to the still decoder, so a plain picture comes out as a single frame.
 */
#include "uibase/image_cache.h"

#include <FreeImage.h>
#include <cairo.h>

#include <cstring>
#include <map>
#include <set>

#include "base/logging.h"
#include "base/strings/utf_string_conversions.h"
#include "uibase/skin_resources.h"

namespace uibase {

Image::Image(cairo_surface_t* surface) : surface_(surface) {}
// The Image takes over the caller's reference to the surface and drops it here, so whoever builds
// an Image must not destroy the surface as well.
Image::~Image() { cairo_surface_destroy(surface_); }
int Image::width() const { return cairo_image_surface_get_width(surface_); }
int Image::height() const { return cairo_image_surface_get_height(surface_); }

namespace {

struct PngReader {
  const std::string* bytes;
  size_t pos;
};

// Cairo asks for an exact number of bytes at a time. A request past the end copies nothing and
// returns an error, so a truncated PNG fails to decode.
cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  if (r->pos + length > r->bytes->size())
    return CAIRO_STATUS_READ_ERROR;
  memcpy(data, r->bytes->data() + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

// With both sides at most 16384, the largest row offset is 16383 * 65536 = 1073676288, which still
// fits the int arithmetic of y * stride.
constexpr int kMaxSide = 16384;

// A 32-bit FreeImage bitmap (bottom-up, straight alpha) as a Cairo surface.
std::shared_ptr<Image> FromBitmap(FIBITMAP* bitmap) {
  FIBITMAP* b32 = FreeImage_ConvertTo32Bits(bitmap);
  if (!b32)
    return nullptr;
  const int w = static_cast<int>(FreeImage_GetWidth(b32));
  const int h = static_cast<int>(FreeImage_GetHeight(b32));
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    FreeImage_Unload(b32);
    return nullptr;
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  unsigned char* dst = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    const BYTE* src = FreeImage_GetScanLine(b32, h - 1 - y);
    uint32_t* row = reinterpret_cast<uint32_t*>(dst + y * stride);
    for (int x = 0; x < w; ++x) {
      const BYTE* p = src + x * 4;
      uint32_t a = p[FI_RGBA_ALPHA], r = p[FI_RGBA_RED], g = p[FI_RGBA_GREEN], bl = p[FI_RGBA_BLUE];
      // Cairo wants each colour already multiplied by alpha: red 200 at alpha 128 is stored as 200
      // * 128 / 255 = 100.
      row[x] = a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (bl * a / 255);
    }
  }
  // Pixels were written behind Cairo's back, so it must be told before the surface is drawn.
  cairo_surface_mark_dirty(s);
  FreeImage_Unload(b32);
  return std::make_shared<Image>(s);
}

std::map<base::string16, std::shared_ptr<Image>>& still_cache() {
  static std::map<base::string16, std::shared_ptr<Image>> c;
  return c;
}
std::map<base::string16, std::shared_ptr<AnimatedImage>>& animated_cache() {
  static std::map<base::string16, std::shared_ptr<AnimatedImage>> c;
  return c;
}

void ReportMissing(const base::string16& name) {
  // Clear() leaves this set alone, so a name is logged once per run, whether it was asked for as a
  // still or as an animation.
  static std::set<base::string16> reported;
  if (reported.insert(name).second)
    LOG(ERROR) << "Skin picture missing or unreadable: " << base::UTF16ToUTF8(name);
}

}  // namespace

std::shared_ptr<Image> ImageCache::Decode(const std::string& bytes) {
  // A PNG that Cairo rejects gives null here; it is not tried again with FreeImage.
  if (bytes.size() >= 8 && memcmp(bytes.data(), "\x89PNG", 4) == 0) {
    PngReader reader{&bytes, 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
      return std::make_shared<Image>(s);
    cairo_surface_destroy(s);
    return nullptr;
  }
  // FreeImage reads from this buffer without copying it, so bytes must stay alive until
  // FreeImage_CloseMemory.
  FIMEMORY* mem = FreeImage_OpenMemory(
      reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())), static_cast<DWORD>(bytes.size()));
  FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(mem, 0);
  std::shared_ptr<Image> out;
  if (fif != FIF_UNKNOWN) {
    FIBITMAP* b = FreeImage_LoadFromMemory(fif, mem, 0);
    if (b) {
      out = FromBitmap(b);
      FreeImage_Unload(b);
    }
  }
  FreeImage_CloseMemory(mem);
  return out;
}

std::shared_ptr<AnimatedImage> ImageCache::DecodeAnimated(const std::string& bytes) {
  auto out = std::make_shared<AnimatedImage>();
  FIMEMORY* mem = FreeImage_OpenMemory(
      reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())), static_cast<DWORD>(bytes.size()));
  if (FreeImage_GetFileTypeFromMemory(mem, 0) == FIF_GIF) {
    // GIF_PLAYBACK yields complete composed frames; raw GIF pages may hold only the area that
    // changed.
    FIMULTIBITMAP* multi = FreeImage_LoadMultiBitmapFromMemory(FIF_GIF, mem, GIF_PLAYBACK);
    if (multi) {
      const int count = FreeImage_GetPageCount(multi);
      // At most 1000 frames are decoded. A page that fails ends the loop, and the frames before it
      // are kept.
      for (int i = 0; i < count && i < 1000; ++i) {
        FIBITMAP* page = FreeImage_LockPage(multi, i);
        if (!page)
          break;
        int delay = 100;
        FITAG* tag = nullptr;
        if (FreeImage_GetMetadata(FIMD_ANIMATION, page, "FrameTime", &tag) && tag &&
            FreeImage_GetTagLength(tag) >= 4)
          delay = static_cast<int>(*static_cast<const LONG*>(FreeImage_GetTagValue(tag)));
        auto frame = FromBitmap(page);
        FreeImage_UnlockPage(multi, page, FALSE);
        if (!frame)
          break;
        out->frames.push_back(frame);
        // Delays under 20 ms become 100, so a tag of 10 gives 100 while 40 stays 40. Both vectors
        // grow together, so delays_ms[i] belongs to frames[i].
        out->delays_ms.push_back(delay < 20 ? 100 : delay);
      }
      FreeImage_CloseMultiBitmap(multi, 0);
    }
  }
  FreeImage_CloseMemory(mem);
  if (out->frames.empty()) {
    auto still = Decode(bytes);
    if (!still)
      return nullptr;
    out->frames.push_back(still);
    out->delays_ms.push_back(100);
  }
  return out;
}

std::shared_ptr<Image> ImageCache::Get(const base::string16& name) {
  auto& cache = still_cache();
  auto it = cache.find(name);
  if (it != cache.end())
    return it->second;
  std::string bytes;
  std::shared_ptr<Image> image;
  if (SkinResources::Read(name, &bytes))
    image = Decode(bytes);
  if (!image)
    ReportMissing(name);
  // A null result is stored too, so a missing picture is not read again until Clear().
  cache[name] = image;
  return image;
}

std::shared_ptr<AnimatedImage> ImageCache::GetAnimated(const base::string16& name) {
  auto& cache = animated_cache();
  auto it = cache.find(name);
  if (it != cache.end())
    return it->second;
  std::string bytes;
  std::shared_ptr<AnimatedImage> image;
  if (SkinResources::Read(name, &bytes))
    image = DecodeAnimated(bytes);
  if (!image)
    ReportMissing(name);
  cache[name] = image;
  return image;
}

// Only the maps let go; pictures still held elsewhere live on through their shared pointers.
void ImageCache::Clear() {
  still_cache().clear();
  animated_cache().clear();
}

}  // namespace uibase
