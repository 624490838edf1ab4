#ifndef TESTS_SUPPORT_SURFACE_PIXELS_H_
#define TESTS_SUPPORT_SURFACE_PIXELS_H_

#include <cairo.h>
#include <stdint.h>

#include <vector>

namespace test_support {

// The pixels of an image surface row by row (cairo's native ARGB words).
inline std::vector<uint32_t> SurfacePixels(cairo_surface_t* surface) {
  std::vector<uint32_t> pixels;
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface));
    pixels.insert(pixels.end(), row, row + width);
  }
  return pixels;
}

}  // namespace test_support

#endif  // TESTS_SUPPORT_SURFACE_PIXELS_H_
