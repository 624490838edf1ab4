#ifndef VESTERLY_MODEL_SECTORWINDOW_H_
#define VESTERLY_MODEL_SECTORWINDOW_H_

#include <cstdint>
#include <vector>

class BaseFileSystemModeler;

// Bytes of a run of sectors of a volume (an allocation table, a bitmap),
// read through a window of consecutive sectors that is refilled on a miss.
class SectorWindow {
 public:
  // The region: |sectors| sectors from |firstSector|; a refill reads up to
  // |windowSectors| sectors from the one needed.
  void Reset(uint64_t firstSector, uint64_t sectors, uint32_t windowSectors);
  // Copies |width| bytes at byte |offset| of the region into |out|. False
  // past the region's end or when the read fails.
  bool Read(BaseFileSystemModeler* reader, uint64_t offset, uint32_t width, uint8_t* out);
  // Frees the window; the region stays.
  void Drop();

 private:
  uint64_t firstSector_ = 0;
  uint64_t sectors_ = 0;
  uint32_t windowSectors_ = 1;
  std::vector<uint8_t> window_;
  uint64_t windowFirst_ = 0;  // within the region
  uint64_t windowCount_ = 0;
};

#endif  // VESTERLY_MODEL_SECTORWINDOW_H_
