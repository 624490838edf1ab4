// The table-driven CRCs agree with the CRCs computed bit by bit, from every
// alignment, over every length short and long, and when continued.
#include <random>
#include <vector>

#include "gtest/gtest.h"
#include "wendmoor/carver/checksums.h"

namespace wendmoor {
namespace {

uint32_t BitwiseCrc32(const uint8_t* data, size_t size) {
  uint32_t crc = ~0u;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

uint32_t BitwiseOggCrc(const uint8_t* data, size_t size) {
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= uint32_t{data[i]} << 24;
    for (int k = 0; k < 8; ++k) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

TEST(ChecksumsTest, Crc32AndOggCrcAgreeWithTheBitwiseCrc) {
  std::mt19937 gen(11);
  std::vector<uint8_t> bytes(600);
  for (auto& b : bytes) b = static_cast<uint8_t>(gen());
  const uint8_t* d = bytes.data();
  for (size_t from = 0; from < 9; ++from) {
    for (size_t length : {0, 1, 3, 7, 8, 9, 15, 16, 17, 31, 64, 100, 255, 512, 591}) {
      EXPECT_EQ(Crc32(0, d + from, length), BitwiseCrc32(d + from, length))
          << from << " " << length;
      EXPECT_EQ(OggCrc(0, d + from, length), BitwiseOggCrc(d + from, length))
          << from << " " << length;
      // Continued from the CRC of the first third.
      const size_t half = length / 3;
      EXPECT_EQ(Crc32(Crc32(0, d + from, half), d + from + half, length - half),
                BitwiseCrc32(d + from, length)) << from << " " << length;
      EXPECT_EQ(OggCrc(OggCrc(0, d + from, half), d + from + half, length - half),
                BitwiseOggCrc(d + from, length)) << from << " " << length;
    }
  }
  // The catalogue's check values of "123456789".
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(Crc32(0, check, 9), 0xCBF43926u);
  EXPECT_EQ(~OggCrc(0, check, 9), 0x765E7680u);
}

}  // namespace
}  // namespace wendmoor
