#include "model/ExfatFileSystemModeler.h"

#include <algorithm>

#include "base/le_bytes.h"
#include "model/DosDateTime.h"
#include "model/FileNameChar.h"
#include "model/RecordStoreFile.h"
#include "platform/storage/device_io.h"

namespace {

constexpr size_t kEntrySize = 32;
constexpr uint8_t kTypeFile = 0x85;
constexpr uint8_t kTypeDeletedFile = 0x05;
constexpr uint8_t kTypeStream = 0xC0;
constexpr uint8_t kTypeDeletedStream = 0x40;
constexpr uint8_t kTypeName = 0xC1;
constexpr uint8_t kTypeDeletedName = 0x41;
constexpr uint8_t kTypeBitmap = 0x81;
constexpr int kNameEntryChars = 15;
constexpr uint32_t kEndOfChain = 0xFFFFFFFF;
constexpr uint8_t kInUse = 0x80;

// Stream, name and other secondary entries, in use or not.
bool IsSecondary(uint8_t type) { return (type & 0x40) != 0; }

// The checksum of a set of |count| entries, over the bytes as they were
// written: a deleted entry differs only in its type's in-use bit.
uint16_t SetChecksum(const uint8_t* set, size_t count) {
  uint16_t sum = 0;
  for (size_t i = 0; i < count * kEntrySize; ++i) {
    if (i == 2 || i == 3) continue;
    uint8_t byte = set[i];
    if (i % kEntrySize == 0) byte |= kInUse;
    sum = static_cast<uint16_t>(((sum & 1) ? 0x8000 : 0) + (sum >> 1) + byte);
  }
  return sum;
}

// A timestamp of a file entry: the DOS date high, the time low.
uint64_t TimestampToFileTime(uint32_t stamp) {
  return DosDateTimeToFileTime(static_cast<uint16_t>(stamp >> 16),
                               static_cast<uint16_t>(stamp & 0xFFFF));
}

// A timestamp that is zero or a real moment.
bool IsTimestampValid(uint32_t stamp) { return stamp == 0 || TimestampToFileTime(stamp) != 0; }

}  // namespace

ExfatFileSystemModeler::ExfatFileSystemModeler(plat::HANDLE volume)
    : BaseFileSystemModeler(volume) {}

ExfatFileSystemModeler::~ExfatFileSystemModeler() = default;

int ExfatFileSystemModeler::Open() {
  if (!BaseFileSystemModeler::Open()) return 0;
  fatWindow_.Drop();
  std::vector<uint8_t> boot;
  if (!ReadBootSector(&boot)) return 0;
  base::LeReader b(boot.data(), boot.size());

  // Clusters above 32 MiB are outside the format.
  const uint8_t sectorShift = b.U8(0x6C);
  const uint8_t clusterShift = b.U8(0x6D);
  if (sectorShift < 9 || sectorShift > 12 || sectorShift + clusterShift > 25) return 0;
  const uint32_t clusters = b.U32(0x5C);
  if (clusters == 0) return 0;

  // The layout is in the boot sector's own sectors.
  bytesPerSector_ = static_cast<uint16_t>(1u << sectorShift);
  sectorsPerCluster_ = 1u << clusterShift;
  volumeLength_ = b.U64(0x48);
  fatOffset_ = b.U32(0x50);
  fatLength_ = b.U32(0x54);
  heapOffset_ = b.U32(0x58);

  // The volume ends where the boot sector or the device says, whichever
  // comes first; no more clusters than the heap and the table there hold.
  uint64_t sectors = volumeLength_;
  int64_t deviceBytes = 0;
  if (plat::GetFileSizeEx(volume_, &deviceBytes) && deviceBytes > 0)
    sectors = std::min(sectors, static_cast<uint64_t>(deviceBytes) >> sectorShift);
  if (fatOffset_ >= sectors || heapOffset_ >= sectors) return 0;
  const uint64_t tableSectors = std::min<uint64_t>(fatLength_, sectors - fatOffset_);
  const uint64_t tableEntries = tableSectors * bytesPerSector_ / 4;
  const uint64_t heapClusters = (sectors - heapOffset_) / sectorsPerCluster_;
  totalClusters_ = std::min<uint64_t>(
      {clusters, heapClusters, tableEntries > 2 ? tableEntries - 2 : 0});
  if (totalClusters_ == 0) return 0;

  rootDir_ = ExfatDirRef();
  rootDir_.secondaryFlags = 1;
  rootDir_.firstCluster = b.U32(0x60);
  rootDir_.length = ClusterBytes();
  fatWindow_.Reset(fatOffset_, tableSectors, kFatWindowSectors);
  chainClusters_.Reset(totalClusters_ + 2);
  return 1;
}

int ExfatFileSystemModeler::ReadClusters(uint64_t cluster, uint32_t count, uint8_t* buffer) {
  if (!IsHeapCluster(cluster) || count > totalClusters_ - (cluster - 2)) return 0;
  return ReadDataAreaClusters(heapOffset_, cluster, count, buffer);
}

bool ExfatFileSystemModeler::ReadTableEntry(uint32_t cluster, uint32_t* value) {
  uint8_t raw[4];
  if (!fatWindow_.Read(this, uint64_t{cluster} * 4, 4, raw)) {
    failed_ = true;
    return false;
  }
  *value = base::LeReader(raw, 4).U32(0);
  return true;
}

uint32_t ExfatFileSystemModeler::NextCluster(uint32_t cluster) {
  if (!IsHeapCluster(cluster)) return 0;
  uint32_t next = 0;
  if (!ReadTableEntry(cluster, &next)) return 0;
  if (next == kEndOfChain || !IsHeapCluster(next)) return 0;
  return next;
}

bool ExfatFileSystemModeler::IsClusterInUse(uint32_t cluster) {
  if (!IsHeapCluster(cluster) || cluster - 2 >= bitmapClusters_) return false;
  const uint32_t bit = cluster - 2;
  uint8_t byte = 0;
  if (!bitmapWindow_.Read(this, bit / 8, 1, &byte)) return false;
  return (byte >> (bit % 8)) & 1;
}

uint32_t ExfatFileSystemModeler::NextFreeCluster(uint64_t from) {
  for (uint64_t cluster = from; cluster >= 2 && cluster - 2 < bitmapClusters_;) {
    const uint64_t bit = cluster - 2;
    uint8_t byte = 0;
    if (!bitmapWindow_.Read(this, bit / 8, 1, &byte)) return 0;
    if (byte == 0xFF) {
      cluster += 8 - bit % 8;
      continue;
    }
    if (!((byte >> (bit % 8)) & 1)) return static_cast<uint32_t>(cluster);
    ++cluster;
  }
  return 0;
}

void ExfatFileSystemModeler::SetBitmap(uint32_t firstCluster, uint64_t length) {
  if (!IsHeapCluster(firstCluster) || length == 0) return;
  // No more than the heap's clusters need (a length near 2^64 must not
  // wrap), and not past the heap's end.
  const uint64_t s = bytesPerSector_;
  const uint64_t bytes = std::min<uint64_t>(length, (totalClusters_ + 7) / 8);
  const uint64_t start = uint64_t{firstCluster - 2} * sectorsPerCluster_ + heapOffset_;
  const uint64_t heapEnd = heapOffset_ + totalClusters_ * sectorsPerCluster_;
  const uint64_t sectors = std::min<uint64_t>(bytes / s + (bytes % s != 0), heapEnd - start);
  bitmapStart_ = start;
  bitmapSectors_ = static_cast<uint32_t>(sectors);
  bitmapClusters_ = std::min<uint64_t>(totalClusters_, std::min(bytes, sectors * s) * 8);
  bitmapWindow_.Reset(bitmapStart_, bitmapSectors_,
                      std::max(kUnitBytes, ClusterBytes()) / bytesPerSector_);
}

int64_t ExfatFileSystemModeler::Scan(PartitionerInfo* volume,
                                     const std::atomic<uint32_t>* stopFlag,
                                     base::WaitableEvent* pauseEvent,
                                     const FileFoundCallback& onFile,
                                     const ScanProgressCallback& onProgress) {
  scanVolume_ = volume;
  // Progress: the share of the folder tree walked; once the first pass has
  // told the work of the second (clusters read, files found), the share of
  // the work done, up to the end of the share being walked.
  ScanProgressMeter progress(onProgress, clock_);
  ProgressScope progressScope(this, &progress);
  stopFlag_ = stopFlag;
  pauseEvent_ = pauseEvent;
  onFile_ = &onFile;
  bitmapStart_ = 0;
  bitmapSectors_ = 0;
  bitmapClusters_ = 0;
  failed_ = false;
  named_.Clear();
  // A root outside the heap cannot be read.
  if (IsHeapCluster(rootDir_.firstCluster)) {
    // First what every entry in the folders' own clusters names, so that no
    // folder is read on into a cluster an entry met later in the walk names.
    noting_ = true;
    notedData_ = 0;
    notedFiles_ = 0;
    progressFrom_ = 0.0;
    progressSpan_ = kNotingShare;
    visitedClusters_.Reset(totalClusters_ + 2);
    entryStarts_.Reset(totalClusters_ + 2);
    WalkDirectory(rootDir_, 0, nullptr);
    noting_ = false;
    // Reporting reads the folders again and the noted files' data.
    walkProgress_.SetWorkAhead(2 * walkProgress_.work() + notedData_, notedFiles_);
    progressFrom_ = kNotingShare;
    progressSpan_ = 1.0 - kNotingShare;
    if (!Stopped()) {
      failed_ = false;
      visitedClusters_.Reset(totalClusters_ + 2);
      WalkDirectory(rootDir_, 0, nullptr);
    }
  } else {
    failed_ = true;
  }
  const bool failed = failed_ && !Stopped();
  fatWindow_.Drop();
  bitmapWindow_.Drop();
  visitedClusters_.Clear();
  entryStarts_.Clear();
  named_.Clear();
  std::vector<uint64_t>().swap(clusterList_);
  stopFlag_ = nullptr;
  pauseEvent_ = nullptr;
  onFile_ = nullptr;
  progress.End();
  return failed ? kScanFailed : 0;
}

bool ExfatFileSystemModeler::WalkDirectory(const ExfatDirRef& dir, int depth,
                                           ClaimedClusters* claimed) {
  if (Stopped()) return false;
  // The space of a deleted directory that is in use again holds other data.
  if (dir.deleted && IsClusterInUse(dir.firstCluster)) return true;
  const uint64_t c = ClusterBytes();
  const bool chained = (dir.secondaryFlags & kNoFatChain) == 0;
  DirWalk walk;
  uint32_t cluster = dir.firstCluster;
  uint32_t last = 0;  // the last cluster read
  uint64_t remaining = dir.length;
  // The units its length or chain tells share the directory's part of the
  // work with what it is read on into.
  const uint64_t units = FolderUnits(dir);
  uint64_t unitIndex = 0;
  for (;;) {
    uint64_t n = 1;
    if (!chained) {
      if (remaining == 0) break;
      // Rounded up without wrapping: a crafted length may be near 2^64.
      n = std::min<uint64_t>({std::max<uint64_t>(1, kUnitBytes / c),
                              remaining / c + (remaining % c != 0), totalClusters_ + 2 - cluster});
    }
    // Where the walk goes after this unit: 0 when it ends there.
    uint32_t next = 0;
    bool offHeap = false;
    if (chained) {
      uint32_t value = 0;
      if (ReadTableEntry(cluster, &value) && value != kEndOfChain) {
        offHeap = !IsHeapCluster(value);
        if (!offHeap && value != cluster && !visitedClusters_.Contains(value)) next = value;
      }
    } else if (remaining > n * c) {
      next = cluster + static_cast<uint32_t>(n);
    }
    const WalkShare share = dir.share.Part(unitIndex++, units);
    const Step step = ReadUnit(dir, cluster, n, depth, false, next == 0, share, &walk);
    if (step == Step::kEndScan) return false;
    if (step == Step::kEndDirectory) break;
    last = cluster + static_cast<uint32_t>(n - 1);
    // The root's chain leads off the volume: it cannot be read whole.
    if (offHeap && depth == 0) failed_ = true;
    if (next == 0) break;
    if (!chained) remaining -= n * c;
    cluster = next;
  }
  // Growing one cluster at a time, a directory takes the free cluster after
  // the data of the files it named last; deleted, it is said to be one
  // cluster long, its chain gone.
  // A directory that gives clusters back as its last entries are deleted
  // (the root too) leaves them the same way.
  if (last != 0 && walk.mayReadOn && !failed_ &&
      !ReadOn(dir, last, depth, walk.readOnShare, &walk))
    return false;
  // A live folder's clusters are in use: its parent does not read on past
  // them, so only a deleted folder's are kept for it.
  if (claimed && dir.deleted) claimed->Absorb(&walk.claimed);
  return true;
}

bool ExfatFileSystemModeler::ReadOn(const ExfatDirRef& dir, uint32_t last, int depth,
                                    const WalkShare& share, DirWalk* walk) {
  uint64_t unitIndex = 0;
  for (uint64_t next = uint64_t{last} + 1;; ++next) {
    // Past what the directory's entries name, up to a cluster in use or one
    // another entry names (another folder's first cluster, say).
    next = walk->claimed.FirstUnclaimedFrom(next);
    if (!IsHeapCluster(next) || IsClusterInUse(static_cast<uint32_t>(next)) ||
        named_.Contains(next))
      return true;
    const Step step = ReadUnit(dir, static_cast<uint32_t>(next), 1, depth, true, false,
                               share.Half(unitIndex++), walk);
    if (step == Step::kEndScan) return false;
    if (step == Step::kEndDirectory) return true;
  }
}

ExfatFileSystemModeler::Step ExfatFileSystemModeler::ReadUnit(const ExfatDirRef& dir,
                                                              uint32_t cluster, uint64_t count,
                                                              int depth, bool readOn,
                                                              bool lastUnit,
                                                              const WalkShare& share,
                                                              DirWalk* walk) {
  if (Stopped()) return Step::kEndScan;
  ReportShare(share);
  PassPauseGate(pauseEvent_);
  if (Stopped()) return Step::kEndScan;
  if (!IsHeapCluster(cluster)) return Step::kEndDirectory;
  for (uint64_t i = 0; i < count; ++i) {
    if (!visitedClusters_.Insert(cluster + i)) {
      for (uint64_t j = 0; j < i; ++j) visitedClusters_.Erase(cluster + j);
      return Step::kEndDirectory;
    }
  }
  const uint64_t c = ClusterBytes();
  walk->unit.resize(count * c);
  if (!ReadClusters(cluster, static_cast<uint32_t>(count), walk->unit.data())) {
    // The root must be read whole; any other folder just ends here.
    if (depth == 0) failed_ = true;
    return Step::kEndDirectory;
  }
  uint64_t lowest = 0;
  if (readOn &&
      (!HoldsEntrySets(walk->unit.data(), walk->unit.size(), walk->openSet, &lowest) ||
       !ContinuesLastUnit(*walk) || !HoldsTogether(cluster, lowest, walk->claimed))) {
    // Not a directory cluster: left to whoever else may own it.
    visitedClusters_.Erase(cluster);
    return Step::kEndDirectory;
  }
  walk->claimed.Add(cluster, cluster + count);
  const Step step = WalkUnit(dir, walk->unit.data(), walk->unit.size(), walk);
  // Entries from the first unused one on are free; a set left open at the
  // end is kept whole for the next cluster's check.
  const size_t entries = walk->unit.size() / kEntrySize;
  walk->trailingFree = 0;
  for (size_t i = 0; i < entries; ++i) {
    if (walk->unit[i * kEntrySize] == 0x00) {
      walk->trailingFree = entries - i;
      break;
    }
  }
  walk->openSet.clear();
  for (size_t back = 1; walk->trailingFree == 0 && back <= std::min(entries, kMaxSecondaries + 1);
       ++back) {
    const uint8_t* e = walk->unit.data() + (entries - back) * kEntrySize;
    if ((e[0] | kInUse) != kTypeFile) continue;
    if (size_t{1} + e[1] > back) walk->openSet.assign(e, static_cast<const uint8_t*>(walk->unit.data() + walk->unit.size()));
    break;
  }
  // Only a last cluster that was full, or nearly, can have been followed by
  // another: then reading on takes half of the last unit's part of the work.
  WalkShare childShare = share;
  if (lastUnit && !noting_ && !failed_ && walk->trailingFree <= kMaxSecondaries &&
      walk->trailingFree < c / kEntrySize) {
    walk->mayReadOn = true;
    walk->readOnShare = share.Part(1, 2);
    childShare = share.Part(0, 2);
  }
  if (!walk->children.empty()) {
    // Only the deepest directory's unit is held at a time.
    std::vector<uint8_t>().swap(walk->unit);
    std::vector<ExfatDirRef> children;
    children.swap(walk->children);
    // The unit's share is split among the directories found in it.
    for (size_t i = 0; i < children.size(); ++i)
      children[i].share = childShare.Part(i, children.size());
    for (const ExfatDirRef& child : children) {
      ReportShare(child.share);
      if (depth + 1 < kMaxWalkDepth &&
          !WalkDirectory(child, depth + 1, &walk->claimed))
        return Step::kEndScan;
    }
  }
  if (step == Step::kEndDirectory) return Step::kEndScan;
  return Step::kGoOn;
}

bool ExfatFileSystemModeler::ContinuesLastUnit(const DirWalk& walk) {
  // Entries are given out in order: the cluster goes on with the set left
  // open at the last unit's end, or begins one too large for the free
  // entries left there.
  const uint8_t* first = walk.unit.data();
  if (IsSecondary(first[0])) return !walk.openSet.empty();
  return walk.openSet.empty() && walk.trailingFree < size_t{1} + first[1];
}

bool ExfatFileSystemModeler::HoldsEntrySets(const uint8_t* cluster, size_t bytes,
                                            const std::vector<uint8_t>& openSet,
                                            uint64_t* lowest) const {
  *lowest = 0;
  const size_t entries = bytes / kEntrySize;
  size_t at = 0;
  int sets = 0;
  auto take = [lowest](uint64_t first) {
    if (first != 0 && (*lowest == 0 || first < *lowest)) *lowest = first;
  };
  uint64_t first = 0;
  if (!openSet.empty()) {
    // The rest of the set begun in the cluster before, checked whole.
    const size_t count = size_t{1} + openSet[1];
    const size_t begun = openSet.size() / kEntrySize;
    if (begun >= count || count - begun > entries) return false;
    std::vector<uint8_t> whole(openSet);
    whole.insert(whole.end(), cluster, cluster + (count - begun) * kEntrySize);
    if (!IsSetWhole(whole.data(), count) || !IsSetWellFormed(whole.data(), count, &first))
      return false;
    take(first);
    ++sets;
    at = count - begun;
  }
  while (at < entries) {
    const uint8_t* e = cluster + at * kEntrySize;
    if (e[0] == 0x00) {
      // Never used from here on: a driver clears a folder's new cluster.
      return sets > 0 &&
             std::all_of(e, cluster + bytes, [](uint8_t byte) { return byte == 0; });
    }
    if (e[0] != kTypeDeletedFile) return false;
    const size_t count = size_t{1} + e[1];
    if (at + count > entries) {
      // Runs on into the next cluster: checked whole there.
      for (size_t i = at + 1; i < entries; ++i)
        if ((cluster[i * kEntrySize] & kInUse) || !IsSecondary(cluster[i * kEntrySize]))
          return false;
      break;
    }
    if (!IsSetWhole(e, count) || !IsSetWellFormed(e, count, &first)) return false;
    take(first);
    ++sets;
    at += count;
  }
  return sets > 0;
}

bool ExfatFileSystemModeler::IsSetWhole(const uint8_t* set, size_t count) {
  if ((set[0] | kInUse) != kTypeFile || set[1] < 2 || set[1] > kMaxSecondaries ||
      count != size_t{1} + set[1])
    return false;
  if ((set[kEntrySize] | kInUse) != kTypeStream) return false;
  for (size_t i = 2; i < count; ++i)
    if (!IsSecondary(set[i * kEntrySize])) return false;
  return SetChecksum(set, count) == base::LeReader(set, kEntrySize).U16(0x02);
}

bool ExfatFileSystemModeler::IsSetWellFormed(const uint8_t* set, size_t count,
                                             uint64_t* first) const {
  *first = 0;
  base::LeReader file(set, kEntrySize);
  base::LeReader stream(set + kEntrySize, kEntrySize);
  if (set[0] != kTypeDeletedFile || set[kEntrySize] != kTypeDeletedStream) return false;
  // Read-only, hidden, system, directory and archive; nothing else.
  const uint16_t attributes = file.U16(0x04);
  if (attributes & ~0x37u) return false;
  for (size_t at : {0x08, 0x0C, 0x10})
    if (!IsTimestampValid(file.U32(at))) return false;
  if (set[0x14] > 199 || set[0x15] > 199) return false;
  // Allocation possible, and the chain flag; the name fits its entries.
  const uint8_t flags = set[kEntrySize + 0x01];
  const uint8_t nameLength = set[kEntrySize + 0x03];
  const size_t nameEntries = (nameLength + kNameEntryChars - 1) / kNameEntryChars;
  if ((flags & ~0x03u) || nameLength == 0 || count < 2 + nameEntries) return false;
  const uint32_t cluster = stream.U32(0x14);
  const uint64_t valid = stream.U64(0x08);
  const uint64_t length = stream.U64(0x18);
  const uint64_t c = ClusterBytes();
  if (valid > length || length > totalClusters_ * c) return false;
  if (cluster == 0 ? length != 0 : !(flags & 0x01) || !IsHeapCluster(cluster)) return false;
  if ((attributes & FoundEntry::kDirectory) && (length == 0 || length % c != 0 || valid != length))
    return false;
  for (size_t i = 0; i < nameEntries; ++i) {
    const uint8_t* e = set + (2 + i) * kEntrySize;
    if (e[0] != kTypeDeletedName || e[1] != 0) return false;
    base::LeReader name(e, kEntrySize);
    const size_t chars = std::min<size_t>(kNameEntryChars, nameLength - i * kNameEntryChars);
    for (size_t k = 0; k < chars; ++k)
      if (!IsFileNameChar(name.U16(0x02 + 2 * k))) return false;
  }
  // Anything after the name: deleted benign entries.
  for (size_t i = 2 + nameEntries; i < count; ++i)
    if ((set[i * kEntrySize] & 0xE0) != 0x60) return false;
  *first = cluster;
  return true;
}

bool ExfatFileSystemModeler::HoldsTogether(uint64_t cluster, uint64_t lowest,
                                           const ClaimedClusters& own) {
  // The allocator gave the directory this cluster, then the data of what
  // its sets name: the first of that lies after it, past clusters taken
  // then (in use still, or named by an entry) only.
  if (lowest <= cluster || lowest - cluster > kMaxReadOnGap) return false;
  for (uint64_t between = cluster + 1; between < lowest;) {
    const uint64_t past =
        std::max(own.FirstUnclaimedFrom(between), named_.FirstUnclaimedFrom(between));
    if (past != between) {
      between = past;
      continue;
    }
    // Past the clusters in use from here; a free one no entry names (or
    // the bitmap's end) breaks the folder's run.
    const uint64_t free = NextFreeCluster(between);
    if (free == 0 || free == between) return false;
    between = free;
  }
  return true;
}

std::pair<uint64_t, uint64_t> ExfatFileSystemModeler::NamedRun(uint32_t first,
                                                               uint64_t length) const {
  if (!IsHeapCluster(first)) return {0, 0};
  const uint64_t c = ClusterBytes();
  const uint64_t count = std::max<uint64_t>(1, length / c + (length % c != 0));
  return {first, first + std::min<uint64_t>(count, totalClusters_ + 2 - first)};
}

ExfatFileSystemModeler::Step ExfatFileSystemModeler::WalkUnit(const ExfatDirRef& dir,
                                                              const uint8_t* unit, size_t bytes,
                                                              DirWalk* walk) {
  EntrySet* set = &walk->set;
  for (size_t at = 0; at + kEntrySize <= bytes; at += kEntrySize) {
    const uint8_t* e = unit + at;
    base::LeReader r(e, kEntrySize);
    switch (e[0]) {
      case 0x00:
        return Step::kGoOn;  // nothing more in this unit
      case kTypeFile:
      case kTypeDeletedFile:
        // Every set starts afresh, with an empty name.
        *set = EntrySet();
        set->open = true;
        set->attributes = r.U32(0x04);
        set->creation = TimestampToFileTime(r.U32(0x08));
        set->lastWrite = TimestampToFileTime(r.U32(0x0C));
        break;
      case kTypeStream:
      case kTypeDeletedStream:
        if (!set->open || set->haveStream) {
          *set = EntrySet();
          break;
        }
        set->haveStream = true;
        set->flags = e[0x01];
        set->nameLength = e[0x03];
        set->validLength = r.U64(0x08);
        set->firstCluster = r.U32(0x14);
        set->dataLength = r.U64(0x18);
        if (set->nameLength == 0) *set = EntrySet();
        break;
      case kTypeName:
      case kTypeDeletedName: {
        if (!set->haveStream) break;  // beyond the name, or outside a set
        const int take = std::min(kNameEntryChars, set->nameLength - set->got);
        for (int i = 0; i < take; ++i) set->name[set->got + i] = r.U16(0x02 + 2 * i);
        set->got += take;
        if (set->got < set->nameLength) break;
        const bool deleted = e[0] == kTypeDeletedName;
        if (noting_ && IsHeapCluster(set->firstCluster))
          entryStarts_.Note(set->firstCluster, !deleted && !dir.deleted);
        const bool report = deleted || (set->attributes & FoundEntry::kDirectory);
        const EntrySet complete = *set;
        *set = EntrySet();
        if (report && !ReportSet(dir, complete, deleted, walk)) return Step::kEndDirectory;
        break;
      }
      case kTypeBitmap:
        if (bitmapClusters_ == 0) SetBitmap(r.U32(0x14), r.U64(0x18));
        break;
      default:
        break;
    }
  }
  return Step::kGoOn;
}

bool ExfatFileSystemModeler::ReportSet(const ExfatDirRef& dir, const EntrySet& set, bool deleted,
                                       DirWalk* walk) {
  // Where the allocator put this entry's data; a deleted directory reads on
  // past it, no other reads on into it.
  const auto [runFirst, runEnd] = NamedRun(set.firstCluster, set.dataLength);
  walk->claimed.Add(runFirst, runEnd);
  named_.Add(runFirst, runEnd);
  const bool directory = (set.attributes & FoundEntry::kDirectory) != 0;
  if (directory) {
    ExfatDirRef child;
    child.secondaryFlags = set.flags;
    child.firstCluster = set.firstCluster;
    child.length = set.validLength;
    child.deleted = deleted;
    walk->children.push_back(child);
  }
  if (noting_) {
    // Reporting it reads its data.
    ++notedFiles_;
    if (deleted && !directory && set.validLength <= kMaxStoredContent)
      notedData_ += set.validLength / ClusterBytes() + (set.validLength % ClusterBytes() != 0);
    return true;
  }
  entry_ = FoundEntry();
  entry_.parentNumber = dir.number;
  entry_.recordNumber = nextNumber_++;
  entry_.creation = set.creation;
  entry_.lastWrite = set.lastWrite;
  entry_.attributes = set.attributes;
  entry_.dataSize = set.validLength;
  entry_.nameLength = set.nameLength;
  std::copy(set.name, set.name + set.nameLength, entry_.name);

  ExtentList list;
  if (directory) {
    walk->children.back().number = entry_.recordNumber;
    // Kept for the folder paths of what lies below it.
    if (RecordStoreFile* store = RecordStoreFile::Get()) store->Store(entry_.recordNumber, entry_);
    return ReportFoundFile(entry_, list, *onFile_) != 0;
  }
  list.size = set.validLength;
  if (list.size > 0) {
    if (!IsHeapCluster(set.firstCluster)) return true;
    // A file larger than the heap gets no list, hence no content.
    const uint64_t c = ClusterBytes();
    if (list.size <= kMaxStoredContent && (list.size + c - 1) / c <= totalClusters_) {
      ListClusters(set.firstCluster, set.flags, (list.size + c - 1) / c);
      // A deleted file that cannot be told whole gets no content.
      const bool trusted = !deleted || entryStarts_.RunIsOwn(clusterList_);
      list.clusters = clusterList_.data();
      list.count = trusted ? static_cast<uint32_t>(clusterList_.size()) : 0;
    }
  }
  return ReportFoundFile(entry_, list, *onFile_) != 0;
}

const std::vector<uint64_t>& ExfatFileSystemModeler::ListClusters(uint32_t first, uint8_t flags,
                                                                   uint64_t count) {
  clusterList_.clear();
  if (!IsHeapCluster(first) || count == 0) return clusterList_;
  uint32_t cluster = first;
  // A cluster in use again holds another file's data: the list ends before it.
  if (flags & kNoFatChain) {
    count = std::min<uint64_t>(count, totalClusters_ + 2 - cluster);
    for (uint64_t i = 0; i < count && !IsClusterInUse(cluster + i); ++i)
      clusterList_.push_back(cluster + i);
    return clusterList_;
  }
  // The chain, as long as it stays in the heap and does not come back on
  // itself. Where a deleted file's entries were cleared (free), the rest is
  // taken from the free clusters that follow, as they were given out, as far
  // as the bitmap tells.
  bool cleared = false;
  while (!IsClusterInUse(cluster) && chainClusters_.Insert(cluster)) {
    clusterList_.push_back(cluster);
    if (clusterList_.size() == count) break;
    uint32_t next = 0;
    if (!cleared) {
      uint32_t value = 0;
      if (!ReadTableEntry(cluster, &value)) break;
      cleared = value == 0;
      if (value != kEndOfChain && IsHeapCluster(value)) next = value;
    }
    if (cleared) next = NextFreeCluster(uint64_t{cluster} + 1);
    if (next == 0) break;
    cluster = next;
  }
  for (uint64_t listed : clusterList_) chainClusters_.Erase(listed);
  return clusterList_;
}

uint64_t ExfatFileSystemModeler::FolderUnits(const ExfatDirRef& dir) {
  const uint64_t c = ClusterBytes();
  if (dir.secondaryFlags & kNoFatChain) {
    // Consecutive clusters, read kUnitBytes at a time.
    const uint64_t clusters = dir.length / c + (dir.length % c != 0);
    const uint64_t perUnit = std::max<uint64_t>(1, kUnitBytes / c);
    return std::max<uint64_t>(1, clusters / perUnit + (clusters % perUnit != 0));
  }
  // No folder holds more than 256 MiB of entries.
  const uint64_t most = std::max<uint64_t>(1, (uint64_t{256} << 20) / c);
  // The table past where the walk ends may be unreadable: counting never
  // fails the scan.
  const bool failed = failed_;
  const uint64_t units = CountChainUnits(
      dir.firstCluster, most,
      [this](uint32_t cluster) { return NextCluster(cluster); },
      [this](uint32_t cluster) {
        return !IsHeapCluster(cluster) || visitedClusters_.Contains(cluster);
      });
  failed_ = failed;
  return units;
}
