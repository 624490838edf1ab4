#ifndef TESTS_SUPPORT_SURFACE_PIXELS_H_
#define TESTS_SUPPORT_SURFACE_PIXELS_H_

#include <cairo.h>
#include <stdint.h>

#include <string>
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

// A PNG shot read back, to check what it shows.
struct ShotImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // cairo's ARGB words, row by row
  // The pixel at (x, y); 0 outside the image.
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
      return 0;
    return pixels[static_cast<size_t>(y) * width + x];
  }
};

// Empty (width 0) when the file cannot be read.
inline ShotImage ReadShot(const std::string& path) {
  ShotImage shot;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    shot.width = cairo_image_surface_get_width(surface);
    shot.height = cairo_image_surface_get_height(surface);
    shot.pixels = SurfacePixels(surface);
  }
  cairo_surface_destroy(surface);
  return shot;
}

}  // namespace test_support

#endif  // TESTS_SUPPORT_SURFACE_PIXELS_H_
