/*
 * Produces cairo ARGB32 surfaces from FreeImage bitmaps, encoded pictures or other surfaces. The
 * bitmap path flips the rows and premultiplies the colours by hand, while scaling is left to
 * cairo's own drawing. A returned surface belongs to the caller, who must destroy it, and null
 * stands for failure.
 */
#include "platform/graphics/image_surface.h"

#include <FreeImage.h>

#include <limits>

#include "platform/graphics/picture_decoder.h"

namespace plat {

namespace {

// Premultiplies one channel by alpha, rounding to nearest.
inline uint8_t Premultiply(uint8_t channel, uint8_t alpha) {
  // Divides by 255 using shifts only. Channel 200 at alpha 128 gives 25728, then (25728 + 100) >>
  // 8 = 100. Alpha 255 leaves the channel unchanged and alpha 0 clears it.
  unsigned v = static_cast<unsigned>(channel) * alpha + 0x80;
  return static_cast<uint8_t>((v + (v >> 8)) >> 8);
}

}  // namespace

cairo_surface_t* SurfaceFromFreeImage(FIBITMAP* dib) {
  if (!dib || !FreeImage_HasPixels(dib)) return nullptr;
  const unsigned width = FreeImage_GetWidth(dib);
  const unsigned height = FreeImage_GetHeight(dib);
  // Within these limits the casts to int lose nothing and four bytes per pixel still fit an int.
  if (width == 0 || height == 0 ||
      width > static_cast<unsigned>(std::numeric_limits<int>::max() / 4) ||
      height > static_cast<unsigned>(std::numeric_limits<int>::max()))
    return nullptr;
  // The conversion makes a new bitmap, which is unloaded on each path below; |dib| stays with the
  // caller.
  FIBITMAP* rgba = FreeImage_ConvertTo32Bits(dib);
  if (!rgba) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
  // On failure cairo returns an error surface, not null, so the status has to be asked.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    FreeImage_Unload(rgba);
    return nullptr;
  }
  // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards, or it
  // may work from stale contents.
  cairo_surface_flush(surface);
  uint8_t* out = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (unsigned y = 0; y < height; ++y) {
    // FreeImage keeps its rows bottom-up.
    const BYTE* src = FreeImage_GetScanLine(rgba, static_cast<int>(height - 1 - y));
    uint32_t* dst = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * stride);
    for (unsigned x = 0; x < width; ++x, src += 4) {
      const uint8_t a = src[FI_RGBA_ALPHA];
      const uint8_t r = Premultiply(src[FI_RGBA_RED], a);
      const uint8_t g = Premultiply(src[FI_RGBA_GREEN], a);
      const uint8_t b = Premultiply(src[FI_RGBA_BLUE], a);
      // ARGB32 is a 32-bit word in host byte order, so the channels are placed by shifts, not by
      // byte position.
      dst[x] = (uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  FreeImage_Unload(rgba);
  return surface;
}

cairo_surface_t* DecodeImageToSurface(const uint8_t* data, size_t size) {
  return DecodePicture(data, size, 0, 0, 0).surface.release();
}

cairo_surface_t* ScaleSurface(cairo_surface_t* source, int width, int height) {
  if (!source || width < 1 || height < 1 ||
      cairo_surface_status(source) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  const int source_width = cairo_image_surface_get_width(source);
  const int source_height = cairo_image_surface_get_height(source);
  cairo_t* cr = cairo_create(surface);
  // An empty source would mean dividing by zero; the new surface then stays transparent.
  if (source_width > 0 && source_height > 0) {
    // The scale must precede the source, which is fixed to the coordinates in force when it is
    // set. A source 200 wide drawn to 50 is scaled by 0.25.
    cairo_scale(cr, static_cast<double>(width) / source_width,
                static_cast<double>(height) / source_height);
    cairo_set_source_surface(cr, source, 0, 0);
    // The filter belongs to the pattern made by the call above, so it cannot be set earlier.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

}  // namespace plat
