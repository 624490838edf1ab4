/*
 * Keeps compact copies of FoundEntry in a two-level table indexed by record number. Store creates
 * a chunk of slots when the first record in its range arrives and packs the entry, with only the
 * used part of its name, into the slot's block; Lookup repeats the same indexing and unpacks it.
 * One global pointer holds the cache, so Get gives null until CreateIfNone has run.
 */
#include "model/RecordStoreFile.h"

#include <cstring>
#include <new>

namespace {

RecordStoreFile* g_store = nullptr;

// A stored copy: these fields, then the name and its terminator.
struct StoredHead {
  uint64_t recordNumber;
  uint64_t parentNumber;
  uint64_t creation;
  uint64_t lastWrite;
  uint64_t dataSize;
  uint32_t attributes;
  uint32_t nameLength;
};
constexpr size_t kFixedBytes = sizeof(StoredHead);

}  // namespace

RecordStoreFile* RecordStoreFile::Get() { return g_store; }

RecordStoreFile* RecordStoreFile::CreateIfNone() {
  if (!g_store) g_store = new RecordStoreFile();
  return g_store;
}

// Pointers obtained earlier from Get or CreateIfNone dangle after this; the next CreateIfNone
// starts with an empty cache.
void RecordStoreFile::Release() {
  delete g_store;
  g_store = nullptr;
}

RecordStoreFile::RecordStoreFile() = default;
RecordStoreFile::~RecordStoreFile() = default;

bool RecordStoreFile::Store(uint64_t record, const FoundEntry& entry) {
  if (record >= kMaxRecord) return false;
  // Record 25000 lands in chunk 2, slot 4520 (25000 - 2 * 10240). Chunks skipped by the resize
  // stay null.
  size_t chunk = static_cast<size_t>(record / kSlotsPerChunk);
  if (chunks_.size() <= chunk) chunks_.resize(chunk + 1);
  if (!chunks_[chunk]) chunks_[chunk].reset(new (std::nothrow) Chunk());
  if (!chunks_[chunk]) return false;
  Slot& slot = chunks_[chunk]->slots[record % kSlotsPerChunk];

  size_t nameLength = entry.nameLength;
  if (nameLength > FoundEntry::kMaxName) nameLength = FoundEntry::kMaxName;
  size_t bytes = kFixedBytes + (nameLength + 1) * sizeof(char16_t);
  // A block that is large enough is reused. When a larger one cannot be allocated, the former copy
  // is gone too, and the length of 0 makes Lookup report nothing.
  if (slot.capacity < bytes) {
    slot.block.reset(new (std::nothrow) uint8_t[bytes]);
    slot.capacity = slot.block ? static_cast<uint16_t>(bytes) : 0;
    slot.length = 0;
    if (!slot.block) return false;
  }
  StoredHead head = {entry.recordNumber, entry.parentNumber, entry.creation,
                     entry.lastWrite,   entry.dataSize,     entry.attributes,
                     static_cast<uint32_t>(nameLength)};
  std::memcpy(slot.block.get(), &head, kFixedBytes);
  std::memcpy(slot.block.get() + kFixedBytes, entry.name,
              nameLength * sizeof(char16_t));
  std::memset(slot.block.get() + kFixedBytes + nameLength * sizeof(char16_t), 0,
              sizeof(char16_t));
  slot.length = static_cast<uint16_t>(bytes);
  return true;
}

bool RecordStoreFile::Lookup(uint64_t record, FoundEntry* out) const {
  if (record >= kMaxRecord) return false;
  size_t chunk = static_cast<size_t>(record / kSlotsPerChunk);
  if (chunk >= chunks_.size() || !chunks_[chunk]) return false;
  const Slot& slot = chunks_[chunk]->slots[record % kSlotsPerChunk];
  // The shortest copy has an empty name: the fixed part plus the terminator. An unused slot has
  // length 0 and is turned away here, before its null block is read.
  if (slot.length < kFixedBytes + sizeof(char16_t)) return false;
  StoredHead head;
  std::memcpy(&head, slot.block.get(), kFixedBytes);
  *out = FoundEntry();
  out->recordNumber = head.recordNumber;
  out->parentNumber = head.parentNumber;
  out->creation = head.creation;
  out->lastWrite = head.lastWrite;
  out->dataSize = head.dataSize;
  out->attributes = head.attributes;
  out->nameLength = static_cast<uint8_t>(head.nameLength);
  std::memcpy(out->name, slot.block.get() + kFixedBytes,
              head.nameLength * sizeof(char16_t));
  return true;
}
