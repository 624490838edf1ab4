#ifndef PLATFORM_STORAGE_VOLUME_FREE_SPACE_H_
#define PLATFORM_STORAGE_VOLUME_FREE_SPACE_H_

#include <cstdint>
#include <functional>

namespace plat {

// Reads |length| bytes at |offset| of a volume; false unless all were read.
using VolumeReader = std::function<bool(uint64_t offset, uint8_t* buffer, uint32_t length)>;

// The most bytes of allocation table or bitmap that a count reads.
inline constexpr uint64_t kMaxAllocationBytes = 64ull << 20;

// Free bytes of a FAT12/16/32, exFAT or NTFS volume of |volumeSize| bytes,
// counted from its own allocation structures as they stand on the volume:
// the free entries of the first FAT, the clear bits of the exFAT allocation
// bitmap or of the NTFS $Bitmap. False when the volume holds none of these,
// a structure lies outside the volume or cannot be read, or the table is
// larger than kMaxAllocationBytes. Only reads.
bool CountVolumeFreeBytes(const VolumeReader& read, uint64_t volumeSize, uint64_t* freeBytes);

}  // namespace plat

#endif  // PLATFORM_STORAGE_VOLUME_FREE_SPACE_H_
