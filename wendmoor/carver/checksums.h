#ifndef WENDMOOR_CARVER_CHECKSUMS_H_
#define WENDMOOR_CARVER_CHECKSUMS_H_

#include <cstddef>
#include <cstdint>

namespace wendmoor {

class DataView;

// CRC-32 of zip, PNG, gzip, 7z and RAR (reflected 0xEDB88320), continued
// from |crc| (0 to start).
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size);
// The same over |length| bytes at |offset| of the view; false when they
// cannot be read.
bool Crc32Of(DataView& view, uint64_t offset, uint64_t length, uint32_t* crc);
// CRC-32 of Ogg pages (0x04C11DB7, not reflected, no final inversion).
uint32_t OggCrc(uint32_t crc, const uint8_t* data, size_t size);
// CRC-8 (0x07) and CRC-16 (0x8005) of FLAC frames, not reflected, start 0.
uint8_t Crc8(uint8_t crc, const uint8_t* data, size_t size);
uint16_t Crc16(uint16_t crc, const uint8_t* data, size_t size);

}  // namespace wendmoor

#endif  // WENDMOOR_CARVER_CHECKSUMS_H_
