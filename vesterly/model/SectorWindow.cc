/*
 * Serves small reads at byte offsets of a sector region from one buffer. Read checks the range,
 * refills the buffer from the first sector needed on a miss, then copies. Reset must come first: a
 * region never set has no sectors, so every read of it fails.
 */
#include "model/SectorWindow.h"

#include <algorithm>
#include <cstring>

#include "model/BaseFileSystemModeler.h"

void SectorWindow::Reset(uint64_t firstSector, uint64_t sectors, uint32_t windowSectors) {
  firstSector_ = firstSector;
  sectors_ = sectors;
  windowSectors_ = std::max<uint32_t>(windowSectors, 2);
  Drop();
}

void SectorWindow::Drop() {
  // The swap gives the memory back; clear() would keep the capacity.
  std::vector<uint8_t>().swap(window_);
  windowFirst_ = 0;
  windowCount_ = 0;
}

bool SectorWindow::Read(BaseFileSystemModeler* reader, uint64_t offset, uint32_t width,
                        uint8_t* out) {
  const uint64_t s = reader->bytes_per_sector();
  // At most one sector wide, so an entry touches two sectors at most.
  if (s == 0 || width == 0 || width > s) return false;
  const uint64_t first = offset / s;
  const uint64_t last = (offset + width - 1) / s;
  if (last >= sectors_) return false;
  if (windowCount_ == 0 || first < windowFirst_ || last >= windowFirst_ + windowCount_) {
    // From the sector needed on; a window of two sectors or more holds an
    // entry that straddles a sector end whole.
    const uint64_t count = std::min<uint64_t>(windowSectors_, sectors_ - first);
    window_.resize(count * s);
    // Marked empty before the read: a failed refill has spoilt the buffer, and the next call must
    // read again.
    windowCount_ = 0;
    if (!reader->ReadSectors(firstSector_ + first, static_cast<uint32_t>(count), window_.data()))
      return false;
    windowFirst_ = first;
    windowCount_ = count;
  }
  // With 512-byte sectors and a window from sector 10, offset 5130 is byte 10 of the buffer.
  std::memcpy(out, window_.data() + (offset - windowFirst_ * s), width);
  return true;
}
