#ifndef PLATFORM_GRAPHICS_BMP_HEADER_H_
#define PLATFORM_GRAPHICS_BMP_HEADER_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace plat {

// A BMP file whose info header is one of the later, longer versions (52, 56,
// 108 or 124 bytes, as ImageMagick writes by default) copied into |out| with
// the plain 40-byte header the picture decoder reads: the bit-field masks
// follow it when the pixels use them, then the colour table and the pixels
// as they were. False (|out| untouched) for anything else, and for a file
// whose header, colour table or pixel offset does not fit in |size|.
bool RewriteBmpHeader(const uint8_t* data, size_t size, std::vector<uint8_t>* out);

// Whether |data| is a BMP file of 32 bits per pixel (any header version).
bool IsBmp32(const uint8_t* data, size_t size);

}  // namespace plat

#endif  // PLATFORM_GRAPHICS_BMP_HEADER_H_
