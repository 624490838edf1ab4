/*
 * Checks BMP headers and rebuilds files with a long info header around a 40-byte one.
 * RewriteBmpHeader validates the sizes and offsets, computes the new layout, then copies the
 * header, masks, colour table and pixels in file order. Fields are read and written byte by byte,
 * so neither alignment nor host byte order matters.
 */
#include "platform/graphics/bmp_header.h"

#include <string.h>

namespace plat {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kPlainInfoSize = 40;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

uint32_t Read32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Write32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The 54-byte minimum keeps the fixed-offset header reads in this file within the input.
bool IsBmp(const uint8_t* data, size_t size) {
  return data && size >= kFileHeaderSize + kPlainInfoSize && data[0] == 'B' && data[1] == 'M';
}

}  // namespace

bool IsBmp32(const uint8_t* data, size_t size) {
  // Shorter info headers keep the bit depth at another offset, so they are ruled out before it is
  // read.
  return IsBmp(data, size) && Read32(data + kFileHeaderSize) >= kPlainInfoSize &&
         Read16(data + kFileHeaderSize + 14) == 32;
}

bool RewriteBmpHeader(const uint8_t* data, size_t size, std::vector<uint8_t>* out) {
  if (!out || !IsBmp(data, size)) return false;
  const uint8_t* info = data + kFileHeaderSize;
  const uint32_t info_size = Read32(info);
  if (info_size != 52 && info_size != 56 && info_size != 108 && info_size != 124) return false;
  const uint32_t pixels_at = Read32(data + 10);
  // These bounds also keep the subtractions for |table| and |pixels| below from wrapping.
  if (size < kFileHeaderSize + info_size || pixels_at < kFileHeaderSize + info_size ||
      pixels_at > size)
    return false;
  uint32_t compression = Read32(info + 16);
  // Only three masks are carried over, so the variant with an alpha mask is stored as plain bit
  // fields.
  if (compression == kAlphaBitFields) compression = kBitFields;
  if (compression > kBitFields) return false;  // embedded JPEG or PNG
  const size_t masks = compression == kBitFields ? 12 : 0;
  const size_t table = pixels_at - kFileHeaderSize - info_size;
  // With a 124-byte header, bit fields and pixels at 138, the table is empty and the pixels move
  // to 14 + 40 + 12 = 66.
  const size_t new_pixels_at = kFileHeaderSize + kPlainInfoSize + masks + table;
  const size_t pixels = size - pixels_at;
  const size_t new_size = new_pixels_at + pixels;
  if (new_size > UINT32_MAX) return false;

  out->assign(new_size, 0);
  uint8_t* o = out->data();
  o[0] = 'B';
  o[1] = 'M';
  Write32(o + 2, static_cast<uint32_t>(new_size));
  Write32(o + 10, static_cast<uint32_t>(new_pixels_at));
  memcpy(o + kFileHeaderSize, info, kPlainInfoSize);
  // The copied header still holds the old size and compression, so both are overwritten after the
  // copy.
  Write32(o + kFileHeaderSize, kPlainInfoSize);
  Write32(o + kFileHeaderSize + 16, compression);
  // The red, green and blue masks sit right after the first 40 bytes.
  if (masks) memcpy(o + kFileHeaderSize + kPlainInfoSize, info + kPlainInfoSize, masks);
  memcpy(o + kFileHeaderSize + kPlainInfoSize + masks, info + info_size, table);
  memcpy(o + new_pixels_at, data + pixels_at, pixels);
  return true;
}

}  // namespace plat
