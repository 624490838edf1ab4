#ifndef PLATFORM_GRAPHICS_PICTURE_DECODER_H_
#define PLATFORM_GRAPHICS_PICTURE_DECODER_H_

#include <stddef.h>
#include <stdint.h>

#include "platform/graphics/image_surface.h"

namespace plat {

struct DecodedPicture {
  ScopedSurface surface;   // null when nothing was decoded
  bool too_large = false;  // more pixels than allowed: not decoded
  int width = 0;           // the picture's own size, when known
  int height = 0;
};

// Decodes a picture held in memory (its format recognised from the bytes),
// scaled down, never up, with its proportions kept, to fit |max_width| x
// |max_height| (0 x 0: its own size). A picture of more than |max_pixels|
// pixels (0: no limit) is not decoded, nor with a limit one whose size
// cannot be told before it is decoded. BMP files with the later header
// versions are read, a 32-bit BMP whose alpha bytes are all 0 is opaque, and
// the TIFF reader writes no warnings to stderr. Any thread.
DecodedPicture DecodePicture(const uint8_t* data, size_t size, int max_width, int max_height,
                             uint64_t max_pixels);

}  // namespace plat

#endif  // PLATFORM_GRAPHICS_PICTURE_DECODER_H_
