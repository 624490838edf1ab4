#ifndef UIBASE_IMAGE_CACHE_H_
#define UIBASE_IMAGE_CACHE_H_

#include <memory>
#include <string>
#include <vector>

#include "base/strings/string16.h"

typedef struct _cairo_surface cairo_surface_t;

namespace uibase {

// A decoded picture (premultiplied ARGB32), shared by everything that draws it.
class Image {
 public:
  explicit Image(cairo_surface_t* surface);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  cairo_surface_t* surface() const { return surface_; }
  int width() const;
  int height() const;

 private:
  cairo_surface_t* surface_;
};

// The frames of an animated picture and how long each one shows (ms).
struct AnimatedImage {
  std::vector<std::shared_ptr<Image>> frames;
  std::vector<int> delays_ms;
};

// Pictures of the skin by name, decoded once (PNG by Cairo, others by FreeImage).
class ImageCache {
 public:
  // Null (logged once per name) when the picture is missing or undecodable.
  static std::shared_ptr<Image> Get(const base::string16& name);
  static std::shared_ptr<AnimatedImage> GetAnimated(const base::string16& name);
  // Decoding of bytes held in memory.
  static std::shared_ptr<Image> Decode(const std::string& bytes);
  static std::shared_ptr<AnimatedImage> DecodeAnimated(const std::string& bytes);
  static void Clear();
};

}  // namespace uibase

#endif  // UIBASE_IMAGE_CACHE_H_
