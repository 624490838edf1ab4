/*
 * Computes the CRCs by table look-up, with tables shared by all callers and built on first use.
 * Crc32 and OggCrc fold in eight bytes per round and finish byte by byte, while Crc8 and Crc16 go
 * byte by byte throughout. Crc32Of feeds Crc32 from a DataView piece by piece.
 */
#include "wendmoor/carver/checksums.h"

#include <algorithm>
#include <array>

#include "wendmoor/carver/data_view.h"

namespace wendmoor {

namespace {

// The CRC-32 tables by eight: [k][i] is byte i's remainder followed by k
// zero bytes, so eight bytes are folded in with eight look-ups at once.
struct Tables {
  std::array<std::array<uint32_t, 256>, 8> crc32;
  std::array<std::array<uint32_t, 256>, 8> ogg;
  std::array<uint8_t, 256> crc8;
  std::array<uint16_t, 256> crc16;

  Tables() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      // Reflected, so the lowest bit leaves first; the other three tables shift out the top bit.
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      crc32[0][i] = c;
      uint32_t o = i << 24;
      for (int k = 0; k < 8; ++k) o = o & 0x80000000u ? (o << 1) ^ 0x04C11DB7u : o << 1;
      ogg[0][i] = o;
      uint8_t b = static_cast<uint8_t>(i);
      // For i = 1, seven shifts give 0x80 and the eighth gives 0x07, so crc8[1] is 0x07.
      for (int k = 0; k < 8; ++k) b = static_cast<uint8_t>(b & 0x80 ? (b << 1) ^ 0x07 : b << 1);
      crc8[i] = b;
      uint16_t w = static_cast<uint16_t>(i << 8);
      for (int k = 0; k < 8; ++k)
        w = static_cast<uint16_t>(w & 0x8000 ? (w << 1) ^ 0x8005 : w << 1);
      crc16[i] = w;
    }
    for (size_t k = 1; k < 8; ++k) {
      for (uint32_t i = 0; i < 256; ++i) {
        // Each table extends the one before by one zero byte, so they must be filled in rising k.
        crc32[k][i] = (crc32[k - 1][i] >> 8) ^ crc32[0][crc32[k - 1][i] & 0xFF];
        ogg[k][i] = (ogg[k - 1][i] << 8) ^ ogg[0][ogg[k - 1][i] >> 24];
      }
    }
  }
};

const Tables& T() {
  // A local static is built once, even when threads race to the first call.
  static const Tables tables;
  return tables;
}

}  // namespace

uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size) {
  const auto& t = T().crc32;
  // Undoes the inversion at the end of the previous call, so a CRC can be continued; 0 starts with
  // all bits set.
  crc = ~crc;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    const uint8_t* d = data + i;
    const uint32_t a = crc ^ (d[0] | d[1] << 8 | d[2] << 16 | uint32_t{d[3]} << 24);
    // The first byte has seven more after it in the round and so uses t[7]; the last uses t[0].
    crc = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^
          t[3][d[4]] ^ t[2][d[5]] ^ t[1][d[6]] ^ t[0][d[7]];
  }
  // Takes the rest: 20 bytes are two rounds of eight and four single steps.
  for (; i < size; ++i) crc = t[0][(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

bool Crc32Of(DataView& view, uint64_t offset, uint64_t length, uint32_t* crc) {
  uint32_t c = 0;
  while (length > 0) {
    const uint8_t* data = nullptr;
    // Asks for at most 1 MiB at a time and goes on from however much came back.
    size_t n = view.Peek(offset, static_cast<size_t>(std::min<uint64_t>(length, 1u << 20)), &data);
    if (n == 0) return false;
    c = Crc32(c, data, n);
    offset += n;
    length -= n;
  }
  *crc = c;
  return true;
}

uint32_t OggCrc(uint32_t crc, const uint8_t* data, size_t size) {
  const auto& t = T().ogg;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    const uint8_t* d = data + i;
    // Loaded with the first byte on top, as this CRC works from the high bit down.
    const uint32_t a = crc ^ (uint32_t{d[0]} << 24 | d[1] << 16 | d[2] << 8 | d[3]);
    crc = t[7][a >> 24] ^ t[6][(a >> 16) & 0xFF] ^ t[5][(a >> 8) & 0xFF] ^ t[4][a & 0xFF] ^
          t[3][d[4]] ^ t[2][d[5]] ^ t[1][d[6]] ^ t[0][d[7]];
  }
  for (; i < size; ++i) crc = (crc << 8) ^ t[0][((crc >> 24) ^ data[i]) & 0xFF];
  return crc;
}

uint8_t Crc8(uint8_t crc, const uint8_t* data, size_t size) {
  const auto& t = T().crc8;
  // The register is one byte wide, so the look-up replaces it whole.
  for (size_t i = 0; i < size; ++i) crc = t[crc ^ data[i]];
  return crc;
}

uint16_t Crc16(uint16_t crc, const uint8_t* data, size_t size) {
  const auto& t = T().crc16;
  for (size_t i = 0; i < size; ++i)
    crc = static_cast<uint16_t>((crc << 8) ^ t[((crc >> 8) ^ data[i]) & 0xFF]);
  return crc;
}

}  // namespace wendmoor
