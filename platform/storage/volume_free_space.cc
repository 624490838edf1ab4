#include "platform/storage/volume_free_space.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "base/le_bytes.h"

namespace plat {

namespace {

constexpr uint32_t kPiece = 1u << 20;
constexpr uint32_t kBootSize = 512;
constexpr uint32_t kMaxFat12Clusters = 4084;
// Root folder entries looked at for the exFAT allocation bitmap.
constexpr uint64_t kMaxRootEntries = 65536;
constexpr uint32_t kNtfsBitmapRecord = 6;
constexpr uint32_t kNtfsFixupStride = 512;

bool IsPowerOfTwo(uint64_t v) {
  return v != 0 && (v & (v - 1)) == 0;
}

// Reads |length| bytes at |offset| in pieces and hands each to |take|.
bool ReadInPieces(const VolumeReader& read, uint64_t offset, uint64_t length,
                  const std::function<void(const uint8_t*, uint32_t)>& take) {
  std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(length, kPiece)));
  for (uint64_t done = 0; done < length;) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(length - done, kPiece));
    if (!read(offset + done, piece.data(), n)) return false;
    take(piece.data(), n);
    done += n;
  }
  return true;
}

// Bits [first, first + count) of a bitmap.
struct BitRun {
  uint64_t first;
  uint64_t count;
};

// Counts the clear bits among the first |bits| bits (lowest bit first) of the
// bytes handed to it, and notes whether any bit of |used| is clear.
class ClearBitCounter {
 public:
  ClearBitCounter(uint64_t bits, const std::vector<BitRun>& used) : left_(bits), used_(used) {}
  void Take(const uint8_t* bytes, uint32_t n) {
    const uint64_t at = taken_ * 8, end = at + uint64_t{n} * 8;
    for (const BitRun& run : used_) {
      for (uint64_t b = std::max(run.first, at); b < std::min(run.first + run.count, end); ++b)
        usedClear_ |= ((bytes[(b - at) / 8] >> ((b - at) % 8)) & 1) == 0;
    }
    taken_ += n;
    for (uint32_t i = 0; i < n && left_ > 0; ++i) {
      const unsigned width = left_ >= 8 ? 8 : static_cast<unsigned>(left_);
      const unsigned used = std::popcount(static_cast<unsigned>(bytes[i] & ((1u << width) - 1)));
      clear_ += width - used;
      left_ -= width;
    }
  }
  uint64_t clear() const { return clear_; }
  bool used_clear() const { return usedClear_; }

 private:
  uint64_t left_;
  const std::vector<BitRun>& used_;
  uint64_t taken_ = 0;
  uint64_t clear_ = 0;
  bool usedClear_ = false;
};

// Clear bits of a bitmap of |bits| bits stored in consecutive ranges.
struct Range {
  uint64_t offset;
  uint64_t length;
};

// False also when a bit of |used| (what must be in use) is clear: such a
// bitmap is not the volume's.
bool CountClearBits(const VolumeReader& read, const std::vector<Range>& ranges, uint64_t bits,
                    uint64_t* clear, const std::vector<BitRun>& used = {}) {
  uint64_t bytes = (bits + 7) / 8;
  if (bytes > kMaxAllocationBytes) return false;
  ClearBitCounter counter(bits, used);
  for (const Range& r : ranges) {
    if (bytes == 0) break;
    const uint64_t n = std::min(bytes, r.length);
    if (!ReadInPieces(read, r.offset, n,
                      [&counter](const uint8_t* p, uint32_t k) { counter.Take(p, k); }))
      return false;
    bytes -= n;
  }
  if (bytes != 0 || counter.used_clear()) return false;
  *clear = counter.clear();
  return true;
}

// Entry 0 of a FAT holds the media byte with all its other bits set, entry 1
// an end-of-chain mark (FAT16 and FAT32 may clear its two flags of a volume
// not cleanly unmounted). A table that does not is not the volume's.
bool ReservedEntriesHold(uint64_t entry0, uint64_t entry1, unsigned bits, uint8_t media) {
  const uint64_t mask = bits == 32 ? 0x0FFFFFFF : (1ull << bits) - 1;
  const uint64_t flags = bits == 32 ? 0x0C000000 : bits == 16 ? 0xC000 : 0;
  return (entry0 & mask) == ((mask & ~0xFFull) | media) && ((entry1 | flags) & mask) >= mask - 7;
}

bool FatFree(const VolumeReader& read, const uint8_t* boot, uint64_t volumeSize,
             uint64_t* freeBytes) {
  base::LeReader r(boot, kBootSize);
  const uint64_t bytesPerSector = r.U16(0x0B), sectorsPerCluster = r.U8(0x0D);
  const uint64_t reserved = r.U16(0x0E), fats = r.U8(0x10), rootEntries = r.U16(0x11);
  const uint64_t fatSize16 = r.U16(0x16);
  const uint64_t fatSectors = fatSize16 ? fatSize16 : r.U32(0x24);
  const uint64_t totalSectors = r.U16(0x13) ? r.U16(0x13) : r.U32(0x20);
  if (!IsPowerOfTwo(bytesPerSector) || bytesPerSector < 512 || bytesPerSector > 4096 ||
      !IsPowerOfTwo(sectorsPerCluster) || reserved == 0 || fats == 0 || fatSectors == 0 ||
      totalSectors * bytesPerSector > volumeSize)
    return false;
  const uint64_t rootSectors = (rootEntries * 32 + bytesPerSector - 1) / bytesPerSector;
  const uint64_t meta = reserved + fats * fatSectors + rootSectors;
  if (totalSectors <= meta) return false;
  const uint64_t clusters = (totalSectors - meta) / sectorsPerCluster;
  const unsigned bits = fatSize16 == 0 ? 32 : clusters <= kMaxFat12Clusters ? 12 : 16;
  const uint64_t entries = clusters + 2;
  const uint64_t tableBytes = (entries * bits + 7) / 8;
  if (clusters == 0 || tableBytes > fatSectors * bytesPerSector ||
      tableBytes > kMaxAllocationBytes)
    return false;

  // Entries 0 and 1 are reserved; a free cluster's entry is 0 (FAT32: its
  // low 28 bits).
  uint64_t free = 0, reservedEntries[2] = {};
  if (bits == 12) {
    std::vector<uint8_t> table(static_cast<size_t>(tableBytes));
    if (!read(reserved * bytesPerSector, table.data(), static_cast<uint32_t>(tableBytes)))
      return false;
    for (uint64_t i = 0; i < entries; ++i) {
      const uint64_t at = i * 3 / 2;
      const unsigned pair = table[at] | (at + 1 < tableBytes ? table[at + 1] << 8 : 0);
      const unsigned v = (i & 1 ? pair >> 4 : pair) & 0xFFF;
      if (i < 2) reservedEntries[i] = v;
      else free += v == 0;
    }
  } else {
    const unsigned width = bits / 8;
    uint64_t index = 0;
    if (!ReadInPieces(read, reserved * bytesPerSector, tableBytes,
                      [&](const uint8_t* p, uint32_t n) {
                        base::LeReader piece(p, n);
                        for (uint32_t at = 0; at + width <= n; at += width, ++index) {
                          const uint64_t v = piece.Uint(at, width);
                          if (index < 2) reservedEntries[index] = v;
                          else free += (v & 0x0FFFFFFF) == 0;
                        }
                      }))
      return false;
  }
  if (!ReservedEntriesHold(reservedEntries[0], reservedEntries[1], bits, boot[0x15]))
    return false;
  *freeBytes = free * sectorsPerCluster * bytesPerSector;
  return true;
}

bool ExfatFree(const VolumeReader& read, const uint8_t* boot, uint64_t volumeSize,
               uint64_t* freeBytes) {
  base::LeReader r(boot, kBootSize);
  const unsigned sectorShift = r.U8(0x6C), clusterShift = r.U8(0x6D);
  if (sectorShift < 9 || sectorShift > 12 || sectorShift + clusterShift > 25) return false;
  const uint64_t sectorBytes = 1ull << sectorShift;
  const uint64_t clusterBytes = sectorBytes << clusterShift;
  const uint64_t fatOffset = r.U32(0x50) * sectorBytes, fatBytes = r.U32(0x54) * sectorBytes;
  const uint64_t heapOffset = r.U32(0x58) * sectorBytes;
  const uint64_t clusterCount = r.U32(0x5C);
  const uint32_t rootCluster = r.U32(0x60);
  const unsigned activeBitmap = r.U8(0x6E) == 2 ? (r.U16(0x6A) & 1) : 0;
  if (clusterCount == 0 || fatBytes < (clusterCount + 2) * 4 ||
      fatOffset + fatBytes > volumeSize || heapOffset + clusterCount * clusterBytes > volumeSize)
    return false;
  auto inHeap = [clusterCount](uint64_t c) { return c >= 2 && c - 2 < clusterCount; };
  auto clusterAt = [&](uint64_t c) { return heapOffset + (c - 2) * clusterBytes; };

  // The root folder's chain, looked through for the entries of the
  // allocation bitmap and of the up-case table.
  uint64_t bitmapCluster = 0, bitmapLength = 0, upcaseCluster = 0, upcaseLength = 0, looked = 0;
  bool found = false, upcase = false, ended = false;
  // The clusters that the bitmap must mark in use: the root folder's, the
  // bitmap's own and the up-case table's.
  std::vector<BitRun> used;
  uint8_t entry[32];
  for (uint64_t c = rootCluster, steps = 0; !(found && upcase) && !ended && steps < clusterCount;
       ++steps) {
    if (!inHeap(c)) return false;
    used.push_back({c - 2, 1});
    for (uint64_t at = 0; at < clusterBytes && !(found && upcase) && !ended; at += 32) {
      if (++looked > kMaxRootEntries || !read(clusterAt(c) + at, entry, sizeof(entry)))
        return false;
      base::LeReader e(entry, sizeof(entry));
      if (entry[0] == 0x00) ended = true;
      if (entry[0] == 0x81 && (entry[1] & 1) == activeBitmap) {
        found = true;
        bitmapCluster = e.U32(20);
        bitmapLength = e.U64(24);
      }
      if (entry[0] == 0x82) {
        upcase = true;
        upcaseCluster = e.U32(20);
        upcaseLength = e.U64(24);
      }
    }
    uint8_t next[4];
    if (!(found && upcase) && !ended) {
      if (!read(fatOffset + c * 4, next, sizeof(next))) return false;
      c = base::LeReader(next, sizeof(next)).U32(0);
      ended = c == 0xFFFFFFFF;
    }
  }
  // The bitmap and the up-case table lie in consecutive clusters from their
  // first ones.
  auto addRun = [&](uint64_t first, uint64_t length) {
    const uint64_t count = (length + clusterBytes - 1) / clusterBytes;
    if (!inHeap(first) || count > clusterCount - (first - 2)) return false;
    used.push_back({first - 2, count});
    return true;
  };
  const uint64_t bitmapBytes = (clusterCount + 7) / 8;
  if (!found || bitmapLength < bitmapBytes || !addRun(bitmapCluster, bitmapLength) ||
      (upcase && !addRun(upcaseCluster, upcaseLength)))
    return false;
  uint64_t clear = 0;
  if (!CountClearBits(read, {{clusterAt(bitmapCluster), bitmapBytes}}, clusterCount, &clear,
                      used))
    return false;
  *freeBytes = clear * clusterBytes;
  return true;
}

// Undoes the update sequence of a file record; false when it does not hold.
bool ApplyFixups(std::vector<uint8_t>& record) {
  base::LeReader r(record.data(), record.size());
  const uint64_t at = r.U16(4), count = r.U16(6);
  if (count != record.size() / kNtfsFixupStride + 1 || at + count * 2 > record.size())
    return false;
  const uint16_t check = r.U16(at);
  for (uint64_t i = 1; i < count; ++i) {
    const uint64_t end = i * kNtfsFixupStride - 2;
    if (r.U16(end) != check) return false;
    memcpy(&record[end], &record[at + i * 2], 2);
  }
  return true;
}

// The clusters of the unnamed non-resident $DATA attribute of |record|, as
// byte ranges, and its data size.
bool DataRuns(const std::vector<uint8_t>& record, uint64_t clusterBytes, uint64_t totalClusters,
              std::vector<Range>* runs, uint64_t* dataSize) {
  base::LeReader r(record.data(), record.size());
  for (uint64_t at = r.U16(0x14); at + 8 <= record.size();) {
    const uint32_t type = r.U32(at), length = r.U32(at + 4);
    if (type == 0xFFFFFFFF || length < 0x18 || at + length > record.size()) return false;
    if (type == 0x80 && r.U8(at + 9) == 0) {
      if (r.U8(at + 8) != 1 || length < 0x40 || r.U64(at + 0x10) != 0) return false;
      *dataSize = r.U64(at + 0x30);
      uint64_t lcn = 0;  // wraps below 0, and is then out of range
      for (uint64_t p = at + r.U16(at + 0x20); p < at + length;) {
        const uint8_t header = r.U8(p);
        if (header == 0) return true;
        const unsigned lengthBytes = header & 0xF, offsetBytes = header >> 4;
        // A sparse run (no offset) has no clusters to count.
        if (lengthBytes == 0 || lengthBytes > 8 || offsetBytes == 0 || offsetBytes > 8 ||
            p + 1 + lengthBytes + offsetBytes > at + length)
          return false;
        const uint64_t count = r.Uint(p + 1, lengthBytes);
        uint64_t delta = r.Uint(p + 1 + lengthBytes, offsetBytes);
        if (offsetBytes < 8 && (delta >> (offsetBytes * 8 - 1)) & 1)
          delta |= ~0ull << (offsetBytes * 8);  // negative
        lcn += delta;
        if (count > totalClusters || lcn > totalClusters - count) return false;
        runs->push_back({lcn * clusterBytes, count * clusterBytes});
        p += 1 + lengthBytes + offsetBytes;
      }
      return false;
    }
    at += length;
  }
  return false;
}

bool NtfsFree(const VolumeReader& read, const uint8_t* boot, uint64_t volumeSize,
              uint64_t* freeBytes) {
  base::LeReader r(boot, kBootSize);
  const uint64_t sectorBytes = r.U16(0x0B);
  const unsigned perCluster = r.U8(0x0D);
  // Above 0x80 the count is a negative power of two.
  const uint64_t sectorsPerCluster =
      perCluster <= 0x80 ? perCluster : (256 - perCluster < 32 ? 1ull << (256 - perCluster) : 0);
  const uint64_t totalSectors = r.U64(0x28), mftCluster = r.U64(0x30);
  const int8_t perRecord = static_cast<int8_t>(r.U8(0x40));
  if (!IsPowerOfTwo(sectorBytes) || sectorBytes < 256 || sectorBytes > 4096 ||
      !IsPowerOfTwo(sectorsPerCluster) || totalSectors == 0 ||
      totalSectors > volumeSize / sectorBytes)
    return false;
  const uint64_t clusterBytes = sectorBytes * sectorsPerCluster;
  const uint64_t totalClusters = totalSectors / sectorsPerCluster;
  uint64_t recordBytes = 0;
  if (perRecord > 0) recordBytes = perRecord * clusterBytes;
  else if (perRecord > -31) recordBytes = 1ull << -perRecord;
  if (!IsPowerOfTwo(recordBytes) || recordBytes < kNtfsFixupStride || recordBytes > 65536 ||
      mftCluster >= totalClusters)
    return false;

  // The first records of the MFT lie together at its start.
  const uint64_t recordAt = mftCluster * clusterBytes + kNtfsBitmapRecord * recordBytes;
  if (recordAt + recordBytes > volumeSize) return false;
  std::vector<uint8_t> record(static_cast<size_t>(recordBytes));
  if (!read(recordAt, record.data(), static_cast<uint32_t>(recordBytes)) ||
      memcmp(record.data(), "FILE", 4) != 0 || !ApplyFixups(record))
    return false;
  base::LeReader h(record.data(), record.size());
  if ((h.U16(0x16) & 1) == 0 || (h.U16(4) >= 0x30 && h.U32(0x2C) != kNtfsBitmapRecord))
    return false;
  std::vector<Range> runs;
  uint64_t dataSize = 0;
  if (!DataRuns(record, clusterBytes, totalClusters, &runs, &dataSize) ||
      dataSize < (totalClusters + 7) / 8)
    return false;
  uint64_t clear = 0;
  if (!CountClearBits(read, runs, totalClusters, &clear)) return false;
  *freeBytes = clear * clusterBytes;
  return true;
}

}  // namespace

bool CountVolumeFreeBytes(const VolumeReader& read, uint64_t volumeSize, uint64_t* freeBytes) {
  uint8_t boot[kBootSize];
  if (volumeSize < kBootSize || !read(0, boot, kBootSize)) return false;
  uint64_t free = 0;
  bool counted;
  if (memcmp(boot + 3, "NTFS    ", 8) == 0)
    counted = NtfsFree(read, boot, volumeSize, &free);
  else if (memcmp(boot + 3, "EXFAT   ", 8) == 0)
    counted = ExfatFree(read, boot, volumeSize, &free);
  else if (boot[0] == 0xEB || boot[0] == 0xE9)
    counted = FatFree(read, boot, volumeSize, &free);
  else
    counted = false;
  if (!counted) return false;
  *freeBytes = std::min(free, volumeSize);
  return true;
}

}  // namespace plat
