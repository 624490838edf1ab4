#ifndef VESTERLY_MODEL_RECORDSTOREFILE_H_
#define VESTERLY_MODEL_RECORDSTOREFILE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "model/FoundEntry.h"

// Directory-name cache of the volume being scanned: record number -> a copy
// of that record's FoundEntry. Process-wide, created by the first reader
// open and released by the reader's close; used by the scan thread only.
class RecordStoreFile {
 public:
  static constexpr uint32_t kSlotsPerChunk = 10240;
  // Record numbers at or above this are never stored.
  static constexpr uint64_t kMaxRecord = uint64_t{1} << 32;

  // The current cache, or null.
  static RecordStoreFile* Get();
  // Makes the cache when there is none; returns it.
  static RecordStoreFile* CreateIfNone();
  static void Release();

  RecordStoreFile();
  ~RecordStoreFile();
  RecordStoreFile(const RecordStoreFile&) = delete;
  RecordStoreFile& operator=(const RecordStoreFile&) = delete;

  // False for a record number out of range.
  bool Store(uint64_t record, const FoundEntry& entry);
  // True and fills |out| when a copy is held for |record|.
  bool Lookup(uint64_t record, FoundEntry* out) const;

 private:
  struct Slot {
    uint16_t length = 0;  // bytes of the copy; 0 = empty
    std::unique_ptr<uint8_t[]> block;
    uint16_t capacity = 0;
  };
  struct Chunk {
    Slot slots[kSlotsPerChunk];
  };

  std::vector<std::unique_ptr<Chunk>> chunks_;
};

#endif  // VESTERLY_MODEL_RECORDSTOREFILE_H_
