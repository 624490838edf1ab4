#include "model/FatFileSystemModeler.h"

#include <algorithm>

#include "base/le_bytes.h"
#include "model/DosDateTime.h"
#include "model/RecordStoreFile.h"

namespace {

constexpr size_t kEntrySize = 32;
constexpr uint8_t kDeletedMark = 0xE5;
constexpr uint8_t kAttrVolumeLabel = 0x08;
constexpr uint8_t kAttrLongName = 0x0F;
constexpr int kLongNamePieceChars = 13;
// Where a long-name piece keeps its 13 characters.
constexpr int kPieceOffsets[kLongNamePieceChars] = {1,  3,  5,  7,  9,  14, 16,
                                                    18, 20, 22, 24, 28, 30};
// Names longer than this do not fit a found entry.
constexpr int kMaxNameChars = 255;

bool IsPowerOfTwo(uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

}  // namespace

FatFileSystemModeler::FatFileSystemModeler(plat::HANDLE volume) : BaseFileSystemModeler(volume) {}

FatFileSystemModeler::~FatFileSystemModeler() = default;

int FatFileSystemModeler::Open() {
  if (!BaseFileSystemModeler::Open()) return 0;
  fatWindow_.Drop();
  std::vector<uint8_t> boot;
  if (!ReadBootSector(&boot)) return 0;
  base::LeReader b(boot.data(), boot.size());

  // The layout is in the boot sector's own sectors.
  const uint16_t bps = b.U16(0x0B);
  const uint8_t spc = b.U8(0x0D);
  const uint16_t reserved = b.U16(0x0E);
  const uint8_t fats = b.U8(0x10);
  if (bps < 512 || bps > 4096 || !IsPowerOfTwo(bps) || !IsPowerOfTwo(spc) || reserved == 0 ||
      fats == 0)
    return 0;
  const uint32_t rootDirSectors = (uint32_t{b.U16(0x11)} * 32 + bps - 1) / bps;
  const uint32_t fatSize = b.U16(0x16) != 0 ? b.U16(0x16) : b.U32(0x24);
  const uint32_t total = b.U16(0x13) != 0 ? b.U16(0x13) : b.U32(0x20);
  const uint64_t meta = uint64_t{reserved} + uint64_t{fats} * fatSize + rootDirSectors;
  if (fatSize == 0 || meta >= total) return 0;
  const uint32_t clusters = static_cast<uint32_t>((total - meta) / spc);
  if (clusters == 0) return 0;

  // The type follows from the cluster count alone.
  fatType_ = clusters < 4085 ? 12 : clusters < 65525 ? 16 : 32;
  bytesPerSector_ = bps;
  sectorsPerCluster_ = spc;
  totalClusters_ = clusters;
  rootDirSectors_ = static_cast<uint16_t>(rootDirSectors);
  sectorsPerFat_ = fatSize;
  fatStartSector_ = reserved;
  firstDataSector_ = static_cast<uint32_t>(meta);
  totalSectors_ = total;
  rootCluster_ = fatType_ == 32 ? (b.U32(0x2C) & 0x0FFFFFFF) : 0;
  fatWindow_.Reset(fatStartSector_, sectorsPerFat_, kFatWindowSectors);
  return 1;
}

int FatFileSystemModeler::ReadClusters(uint64_t cluster, uint32_t count, uint8_t* buffer) {
  return ReadDataAreaClusters(firstDataSector_, cluster, count, buffer);
}

uint32_t FatFileSystemModeler::NextCluster(uint32_t cluster) {
  if (!IsDataCluster(cluster)) return 0;
  uint8_t raw[4] = {};
  uint32_t value = 0;
  uint32_t end = 0;
  switch (fatType_) {
    case 12:
      // 12 bits at one and a half bytes per entry; the two bytes are read
      // together even where they straddle a sector or the window's end.
      if (!fatWindow_.Read(this, uint64_t{cluster} + cluster / 2, 2, raw)) return 0;
      value = raw[0] | (uint32_t{raw[1]} << 8);
      value = (cluster & 1) ? value >> 4 : value & 0x0FFF;
      end = 0x0FF7;
      break;
    case 16:
      if (!fatWindow_.Read(this, uint64_t{cluster} * 2, 2, raw)) return 0;
      value = raw[0] | (uint32_t{raw[1]} << 8);
      end = 0xFFF7;
      break;
    default:
      if (!fatWindow_.Read(this, uint64_t{cluster} * 4, 4, raw)) return 0;
      value = base::LeReader(raw, 4).U32(0) & 0x0FFFFFFF;
      end = 0x0FFFFFF7;
      break;
  }
  // Free, reserved, bad and end-of-chain values, and clusters outside the
  // data area, all end the chain.
  if (value < 2 || value >= end || !IsDataCluster(value)) return 0;
  return value;
}

int64_t FatFileSystemModeler::Scan(PartitionerInfo*, const std::atomic<uint32_t>* stopFlag,
                                   base::WaitableEvent*, const FileFoundCallback& onFile,
                                   const ScanProgressCallback&) {
  stopFlag_ = stopFlag;
  onFile_ = &onFile;
  visited_ = 0;
  visitedClusters_.clear();
  DirRef root;
  root.root = true;
  root.firstCluster = rootCluster_;
  WalkDirectory(root, 0);
  fatWindow_.Drop();
  std::unordered_set<uint32_t>().swap(visitedClusters_);
  std::vector<uint64_t>().swap(clusterList_);
  stopFlag_ = nullptr;
  onFile_ = nullptr;
  return visited_;
}

bool FatFileSystemModeler::WalkDirectory(const DirRef& dir, int depth) {
  auto stopped = [this] { return stopFlag_ && stopFlag_->load(std::memory_order_relaxed) != 0; };
  if (stopped()) return false;
  LongName longName;
  std::vector<uint8_t> unit;
  if (dir.root && fatType_ != 32) {
    // The fixed root directory, read once.
    if (rootDirSectors_ == 0) return true;
    unit.resize(size_t{rootDirSectors_} * bytesPerSector_);
    if (!ReadSectors(firstDataSector_ - rootDirSectors_, rootDirSectors_, unit.data())) return true;
    return WalkUnit(dir, unit.data(), unit.size(), &longName, depth) != Step::kEndScan;
  }
  unit.resize(ClusterBytes());
  for (uint32_t cluster = dir.firstCluster; cluster != 0; cluster = NextCluster(cluster)) {
    if (stopped()) return false;
    if (!IsDataCluster(cluster) || !visitedClusters_.insert(cluster).second) return true;
    if (!ReadClusters(cluster, 1, unit.data())) return true;
    const Step step = WalkUnit(dir, unit.data(), unit.size(), &longName, depth);
    if (step == Step::kEndScan) return false;
    // A deleted directory's chain is gone: only its first cluster is known.
    if (step == Step::kEndDirectory || dir.deleted) return true;
  }
  return true;
}

FatFileSystemModeler::Step FatFileSystemModeler::WalkUnit(const DirRef& dir, const uint8_t* unit,
                                                          size_t bytes, LongName* longName,
                                                          int depth) {
  for (size_t at = 0; at + kEntrySize <= bytes; at += kEntrySize) {
    const uint8_t* e = unit + at;
    if (e[0] == 0) break;  // nothing more in this unit
    const uint8_t attr = e[0x0B];
    if (attr == kAttrLongName) {
      if (longName->dropped) continue;
      const uint8_t sum = e[0x0D];
      if (longName->length > 0 && sum != longName->checksum) {
        // Pieces of another name: what was gathered is dropped.
        *longName = LongName();
        continue;
      }
      if (longName->length + kLongNamePieceChars > FoundEntry::kMaxName) {
        // More pieces than any name has: the short name will do.
        *longName = LongName();
        longName->dropped = true;
        continue;
      }
      longName->checksum = sum;
      // Pieces come last part first: each goes in front of the others.
      longName->length += kLongNamePieceChars;
      char16_t* to = longName->chars + FoundEntry::kMaxName - longName->length;
      for (int i = 0; i < kLongNamePieceChars; ++i)
        to[i] = static_cast<char16_t>(e[kPieceOffsets[i]] | (e[kPieceOffsets[i] + 1] << 8));
      continue;
    }
    if (attr & kAttrVolumeLabel) {
      *longName = LongName();
      continue;
    }

    // The long name runs up to its first 0 character.
    const char16_t* longChars = longName->chars + FoundEntry::kMaxName - longName->length;
    int longLength = 0;
    while (longLength < longName->length && longChars[longLength] != 0) ++longLength;
    const bool hasLong = !longName->dropped && longLength > 0 && longLength <= kMaxNameChars;
    // A deleted directory's cluster may hold anything by now.
    if (dir.deleted && ((!hasLong && e[0] < 0x20) || attr > 0x2F)) return Step::kEndDirectory;

    char16_t name[FoundEntry::kMaxName];
    int length = 0;
    if (hasLong) {
      std::copy(longChars, longChars + longLength, name);
      length = longLength;
    } else {
      for (int i = 0; i < 8; ++i) {
        if (i == 0 && e[0] == kDeletedMark)
          name[length++] = u'~';
        else if (i == 0 || (e[i] != ' ' && e[i] != 0))
          name[length++] = e[i];
      }
      int extension = 0;
      for (int i = 8; i < 11; ++i)
        if (e[i] != ' ' && e[i] != 0) ++extension;
      if (extension > 0) {
        name[length++] = u'.';
        for (int i = 8; i < 11; ++i)
          if (e[i] != ' ' && e[i] != 0) name[length++] = e[i];
      }
    }
    *longName = LongName();
    if ((length == 1 && name[0] == u'.') || (length == 2 && name[0] == u'.' && name[1] == u'.'))
      continue;

    const bool marked = dir.deleted || e[0] == kDeletedMark;
    const bool isDirectory = (attr & FoundEntry::kDirectory) != 0;
    uint64_t number = 0;
    if (marked || isDirectory) {
      entry_ = FoundEntry();
      std::copy(name, name + length, entry_.name);
      entry_.nameLength = static_cast<uint8_t>(length);
      if (!ReportEntry(dir, e, &number)) return Step::kEndDirectory;
    }
    ++visited_;
    if (isDirectory && depth + 1 < kMaxWalkDepth) {
      DirRef child;
      child.firstCluster = StartCluster(e);
      child.number = number;
      child.deleted = marked;
      if (!WalkDirectory(child, depth + 1)) return Step::kEndScan;
    }
  }
  return Step::kGoOn;
}

uint32_t FatFileSystemModeler::StartCluster(const uint8_t* e) const {
  base::LeReader r(e, kEntrySize);
  if (fatType_ != 32) return r.U16(0x1A);
  return ((uint32_t{r.U16(0x14)} << 16) | r.U16(0x1A)) & 0x0FFFFFFF;
}

bool FatFileSystemModeler::ReportEntry(const DirRef& dir, const uint8_t* e, uint64_t* number) {
  base::LeReader r(e, kEntrySize);
  entry_.parentNumber = dir.root ? FoundEntry::kRootRecord : dir.number;
  entry_.attributes = e[0x0B];
  entry_.dataSize = r.U32(0x1C);
  entry_.recordNumber = nextNumber_++;
  *number = entry_.recordNumber;
  entry_.creation = DosDateTimeToFileTime(r.U16(0x10), r.U16(0x0E));
  entry_.lastWrite = DosDateTimeToFileTime(r.U16(0x18), r.U16(0x16));

  ExtentList list;
  if (entry_.attributes & FoundEntry::kDirectory) {
    // Kept for the folder paths of what lies below it.
    if (RecordStoreFile* store = RecordStoreFile::Get()) store->Store(entry_.recordNumber, entry_);
    return ReportFoundFile(entry_, list, *onFile_) != 0;
  }
  list.size = entry_.dataSize;
  if (list.size > 0) {
    // Without its chain, a deleted file is taken as consecutive clusters
    // from its start, up to the end of the data area.
    const uint32_t start = StartCluster(e);
    if (!IsDataCluster(start)) return true;
    const uint64_t c = ClusterBytes();
    const uint64_t count =
        std::min<uint64_t>((list.size + c - 1) / c, totalClusters_ + 2 - start);
    clusterList_.resize(count);
    for (uint64_t i = 0; i < count; ++i) clusterList_[i] = start + i;
    list.clusters = clusterList_.data();
    list.count = static_cast<uint32_t>(count);
  }
  return ReportFoundFile(entry_, list, *onFile_) != 0;
}
