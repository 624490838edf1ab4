#ifndef PLATFORM_STORAGE_IDENTIFY_BLOCK_H_
#define PLATFORM_STORAGE_IDENTIFY_BLOCK_H_

#include <array>
#include <cstdint>
#include <string>

namespace plat {

// What the kernel knows of a drive that takes no ATA commands.
struct DriveIdentity {
  std::string model;
  std::string serial;
  std::string firmware;
  uint64_t sectors = 0;  // 512-byte units
  bool nonRotating = false;
};

// A 512-byte IDENTIFY DEVICE block with the drive's identity texts (bytes
// swapped within each word, as ATA stores them, padded with spaces), its
// capacity (CHS, 28-bit and 48-bit counts) and the ATA-8 version word. The
// S.M.A.R.T. feature bits are clear. Word 255 carries the checksum.
std::array<uint8_t, 512> BuildIdentifyBlock(const DriveIdentity& identity);

}  // namespace plat

#endif  // PLATFORM_STORAGE_IDENTIFY_BLOCK_H_
