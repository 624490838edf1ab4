#ifndef PLATFORM_GRAPHICS_IMAGE_SURFACE_H_
#define PLATFORM_GRAPHICS_IMAGE_SURFACE_H_

#include <stddef.h>
#include <stdint.h>

#include <cairo.h>

// Cairo image surfaces stand in for the system's bitmaps and icons: 32-bit
// ARGB (premultiplied alpha), top-down. The caller owns a returned surface
// and releases it with cairo_surface_destroy.

struct FIBITMAP;

namespace plat {

// A surface holding a decoded FreeImage picture (any bit depth FreeImage
// can convert to 32 bits); null when it cannot be converted.
cairo_surface_t* SurfaceFromFreeImage(FIBITMAP* dib);

// Decodes a picture held in memory (its format recognised from the bytes);
// null when the bytes are not a picture FreeImage reads.
cairo_surface_t* DecodeImageToSurface(const uint8_t* data, size_t size);

// A new ARGB surface of |width| x |height| with |source| scaled into it;
// null for a missing source or a size below 1.
cairo_surface_t* ScaleSurface(cairo_surface_t* source, int width, int height);

// Owns a surface.
class ScopedSurface {
 public:
  ScopedSurface() = default;
  explicit ScopedSurface(cairo_surface_t* surface) : surface_(surface) {}
  ~ScopedSurface() { reset(); }
  ScopedSurface(const ScopedSurface&) = delete;
  ScopedSurface& operator=(const ScopedSurface&) = delete;
  ScopedSurface(ScopedSurface&& other) : surface_(other.release()) {}
  ScopedSurface& operator=(ScopedSurface&& other) {
    if (this != &other) reset(other.release());
    return *this;
  }

  cairo_surface_t* get() const { return surface_; }
  explicit operator bool() const { return surface_ != nullptr; }
  cairo_surface_t* release() {
    cairo_surface_t* s = surface_;
    surface_ = nullptr;
    return s;
  }
  void reset(cairo_surface_t* surface = nullptr) {
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = surface;
  }

 private:
  cairo_surface_t* surface_ = nullptr;
};

}  // namespace plat

#endif  // PLATFORM_GRAPHICS_IMAGE_SURFACE_H_
