/*
 * Builds an ATA identify sector from facts gathered elsewhere, without sending a command. The
 * block starts zeroed, PutWord and PutText fill in individual words, and the checksum comes last
 * because it covers the 511 bytes before it.
 */
#include "platform/storage/identify_block.h"

#include <algorithm>

namespace plat {

namespace {

void PutWord(std::array<uint8_t, 512>& b, unsigned word, uint16_t v) {
  b[2 * word] = static_cast<uint8_t>(v);
  b[2 * word + 1] = static_cast<uint8_t>(v >> 8);
}

// ATA text: space padded, the two characters of each word swapped.
void PutText(std::array<uint8_t, 512>& b, unsigned firstWord, unsigned chars,
             const std::string& text) {
  for (unsigned i = 0; i < chars; ++i) {
    unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
    if (c < 0x20 || c >= 0x7F) c = ' ';
    // The XOR swaps each pair: "AB" at word 10 puts B in byte 20 and A in byte 21.
    b[2 * firstWord + (i ^ 1u)] = c;
  }
}

}  // namespace

std::array<uint8_t, 512> BuildIdentifyBlock(const DriveIdentity& id) {
  std::array<uint8_t, 512> b{};
  const uint64_t sectors = id.sectors;
  PutWord(b, 0, 0x0040);  // fixed device
  uint64_t cylinders = sectors / (16 * 63);
  // 16 heads of 63 sectors make 1008 per cylinder. A tiny drive still gets 1, and the upper bound
  // keeps the value within 16 bits.
  cylinders = std::clamp<uint64_t>(cylinders, 1, 16383);
  PutWord(b, 1, static_cast<uint16_t>(cylinders));
  PutWord(b, 3, 16);
  PutWord(b, 6, 63);
  PutText(b, 10, 20, id.serial);
  PutText(b, 23, 8, id.firmware);
  PutText(b, 27, 40, id.model);
  PutWord(b, 49, 0x0200);  // LBA
  PutWord(b, 53, 0x0006);
  PutWord(b, 54, static_cast<uint16_t>(cylinders));
  PutWord(b, 55, 16);
  PutWord(b, 56, 63);
  // Larger drives saturate here; words 100 to 103 carry the larger count.
  const uint32_t lba28 =
      static_cast<uint32_t>(std::min<uint64_t>(sectors, 0x0FFFFFFF));
  PutWord(b, 60, static_cast<uint16_t>(lba28));
  PutWord(b, 61, static_cast<uint16_t>(lba28 >> 16));
  PutWord(b, 80, 0x01F0);  // ATA-4 to ATA-8
  PutWord(b, 82, 0x0000);  // no S.M.A.R.T.
  PutWord(b, 83, 0x4400);  // 48-bit addresses
  PutWord(b, 84, 0x4000);
  PutWord(b, 85, 0x0000);
  PutWord(b, 86, 0x0400);
  PutWord(b, 87, 0x4000);
  const uint64_t lba48 = std::min<uint64_t>(sectors, 0xFFFFFFFFFFFFull);
  for (unsigned i = 0; i < 4; ++i)
    PutWord(b, 100 + i, static_cast<uint16_t>(lba48 >> (16 * i)));
  PutWord(b, 217, id.nonRotating ? 1 : 0);
  // Integrity word: signature A5, then the byte that makes the sum 0.
  b[510] = 0xA5;
  uint8_t sum = 0;
  for (size_t i = 0; i < 511; ++i) sum = static_cast<uint8_t>(sum + b[i]);
  // A sum of 0xF0 gives 0x10; a sum of 0 gives 0x100, which the cast reduces to 0.
  b[511] = static_cast<uint8_t>(0x100 - sum);
  return b;
}

}  // namespace plat
