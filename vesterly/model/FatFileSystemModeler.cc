#include "model/FatFileSystemModeler.h"

#include <algorithm>
#include <cstring>

#include "base/le_bytes.h"
#include "base/synchronization/waitable_event.h"
#include "model/DosDateTime.h"
#include "model/FileNameChar.h"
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
constexpr uint8_t kDotName[11] = {'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

bool IsAllZero(const uint8_t* bytes, size_t n) {
  return std::all_of(bytes, bytes + n, [](uint8_t b) { return b == 0; });
}

bool IsPowerOfTwo(uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

// The checksum a long name keeps of its short entry's 11 name bytes, with
// |first| in place of the first one.
uint8_t ShortNameChecksum(uint8_t first, const uint8_t* e) {
  uint8_t sum = first;
  for (int i = 1; i < 11; ++i) sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + e[i]);
  return sum;
}

// A byte that may begin a short name (0x05 stands for 0xE5).
bool IsShortNameStart(uint8_t c) {
  if (c == 0x05 || c >= 0x80) return true;
  if (c <= 0x20 || c == 0x7F || (c >= 'a' && c <= 'z')) return false;
  return std::strchr("\"*+,./:;<=>?[\\]|", c) == nullptr;
}

// Whether a short name made from the long name |chars| may begin with byte
// |first|: leading dots and spaces are dropped, a letter goes to upper case,
// a character no short name holds becomes '_', and one outside ASCII a byte
// of the system's code page (0x05 standing for 0xE5) or '_'.
bool MayBeginShortName(const char16_t* chars, int length, uint8_t first) {
  int i = 0;
  while (i < length && (chars[i] == u'.' || chars[i] == u' ')) ++i;
  if (i == length) return false;
  const char16_t c = chars[i];
  if (c >= 0x80) return first == '_' || first >= 0x80 || first == 0x05;
  uint8_t implied = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (!IsShortNameStart(implied)) implied = '_';
  return first == implied;
}

// Whether long-name pieces with |checksum| and characters |chars| belong to
// short entry |e|. A deleted entry has lost its first byte: the one the long
// name itself gives must make the checksum, or the first character of a
// short name some drivers make up without the long name ("~1", "85").
bool LongNameMatches(uint8_t checksum, const char16_t* chars, int length, const uint8_t* e) {
  if (e[0] != kDeletedMark) return ShortNameChecksum(e[0], e) == checksum;
  for (int first = 0; first < 256; ++first)
    if (ShortNameChecksum(static_cast<uint8_t>(first), e) == checksum)
      return first == '~' || (first >= '0' && first <= '9') ||
             MayBeginShortName(chars, length, static_cast<uint8_t>(first));
  return false;
}

// A DOS date as drivers write one, or zero. Some drivers (fusefat) count
// the month from 0: their date is taken when it is a real day read one
// month on.
bool ValidDate(uint16_t d) {
  constexpr uint16_t kOneMonth = 1 << 5;
  return d == 0 || IsDosDateValid(d) || (((d >> 5) & 0x0F) < 12 && IsDosDateValid(d + kOneMonth));
}

// Whether an entry whose first byte is |first| is marked deleted: 0xE5, or
// 0 as some drivers write.
bool MarkedDeleted(uint8_t first) { return first == kDeletedMark || first == 0; }

// Entry |raw| into |e|, a deleted mark written as 0 read as 0xE5.
void ReadEntry(const uint8_t* raw, uint8_t* e) {
  std::memcpy(e, raw, kEntrySize);
  if (e[0] == 0) e[0] = kDeletedMark;
}

// A long-name piece as drivers write it, its order byte not looked at:
// its characters into |chars|; |*length| = how many before its end (13
// when it has none).
bool WellFormedPiece(const uint8_t* e, char16_t* chars, int* length) {
  if (e[0x0B] != kAttrLongName || e[0x0C] != 0 || e[0x1A] != 0 || e[0x1B] != 0) return false;
  *length = kLongNamePieceChars;
  for (int i = 0; i < kLongNamePieceChars; ++i) {
    const char16_t c =
        static_cast<char16_t>(e[kPieceOffsets[i]] | (e[kPieceOffsets[i] + 1] << 8));
    chars[i] = c;
    if (*length < kLongNamePieceChars) {
      if (c != 0xFFFF && c != 0) return false;  // padding after the end
    } else if (c == 0) {
      if (i == 0) return false;
      *length = i;
    } else if (!IsFileNameChar(c)) {
      return false;
    }
  }
  return true;
}

// The 8.3 name of |e| into |name|; returns its length. The entry's case
// bits put the base (0x08) or the extension (0x10) in lower case.
int ShortName(const uint8_t* e, char16_t* name) {
  auto put = [](uint8_t c, bool lower) -> char16_t {
    return lower && c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c - 'A' + 'a') : c;
  };
  const bool lowerBase = (e[0x0C] & 0x08) != 0;
  const bool lowerExtension = (e[0x0C] & 0x10) != 0;
  int length = 0;
  for (int i = 0; i < 8; ++i) {
    if (i == 0 && e[0] == kDeletedMark)
      name[length++] = u'~';
    else if (i == 0 || (e[i] != ' ' && e[i] != 0))
      name[length++] = put(e[i], lowerBase);
  }
  int extension = 0;
  for (int i = 8; i < 11; ++i)
    if (e[i] != ' ' && e[i] != 0) ++extension;
  if (extension > 0) {
    name[length++] = u'.';
    for (int i = 8; i < 11; ++i)
      if (e[i] != ' ' && e[i] != 0) name[length++] = put(e[i], lowerExtension);
  }
  return length;
}

bool IsDotName(const char16_t* name, int length) {
  return (length == 1 && name[0] == u'.') || (length == 2 && name[0] == u'.' && name[1] == u'.');
}

// Whether |unit| begins with a folder's own "." entry, as only the first
// cluster of a folder does.
bool BeginsFolder(const uint8_t* unit) {
  return std::memcmp(unit, kDotName, sizeof kDotName) == 0 &&
         (unit[0x0B] & FoundEntry::kDirectory) != 0;
}

// The entries of the first |bytes| of |unit| that are walked one by one:
// those used that are neither long-name pieces nor volume labels.
uint64_t CountShortEntries(const uint8_t* unit, size_t bytes) {
  uint64_t n = 0;
  for (size_t at = 0; at + kEntrySize <= bytes; at += kEntrySize)
    if (unit[at + 0x0B] != kAttrLongName && !(unit[at + 0x0B] & kAttrVolumeLabel) &&
        !IsAllZero(unit + at, kEntrySize))
      ++n;
  return n;
}

// Whether |unit| holds a record never used: the directory ends there.
bool HasUnusedRecord(const uint8_t* unit, size_t bytes) {
  for (size_t at = 0; at + kEntrySize <= bytes; at += kEntrySize)
    if (IsAllZero(unit + at, kEntrySize)) return true;
  return false;
}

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
  // A table size only at 0x24 is the FAT32 layout, whatever the cluster
  // count (as the disk list and the kernel decide); it has no fixed root.
  const bool fat32 = b.U16(0x16) == 0;
  if (fat32 && rootDirSectors != 0) return 0;

  fatType_ = fat32 ? 32 : clusters < 4085 ? 12 : 16;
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
  // A volume cut short before the end of its first table cannot be read.
  std::vector<uint8_t> last(bps);
  if (!ReadSectors(uint64_t{fatStartSector_} + sectorsPerFat_ - 1, 1, last.data())) return 0;
  return 1;
}

int FatFileSystemModeler::ReadClusters(uint64_t cluster, uint32_t count, uint8_t* buffer) {
  return ReadDataAreaClusters(firstDataSector_, cluster, count, buffer);
}

bool FatFileSystemModeler::TableEntry(uint32_t cluster, uint32_t* value) {
  if (!IsDataCluster(cluster)) return false;
  uint8_t raw[4] = {};
  uint64_t at = 0;
  uint32_t width = 0;
  switch (fatType_) {
    case 12:
      // 12 bits at one and a half bytes per entry; the two bytes are read
      // together even where they straddle a sector or the window's end.
      at = uint64_t{cluster} + cluster / 2;
      width = 2;
      break;
    case 16:
      at = uint64_t{cluster} * 2;
      width = 2;
      break;
    default:
      at = uint64_t{cluster} * 4;
      width = 4;
      break;
  }
  // Entries past the table's end are not there: no chain goes on.
  if (at + width > uint64_t{sectorsPerFat_} * bytesPerSector_) return false;
  if (!fatWindow_.Read(this, at, width, raw)) {
    readFailed_ = true;
    return false;
  }
  const uint32_t v = base::LeReader(raw, 4).U32(0);
  switch (fatType_) {
    case 12:
      *value = (cluster & 1) ? (v & 0xFFFF) >> 4 : v & 0x0FFF;
      break;
    case 16:
      *value = v & 0xFFFF;
      break;
    default:
      *value = v & 0x0FFFFFFF;
      break;
  }
  return true;
}

uint32_t FatFileSystemModeler::NextCluster(uint32_t cluster) {
  uint32_t value = 0;
  if (!TableEntry(cluster, &value)) return 0;
  const uint32_t end = fatType_ == 12 ? 0x0FF7 : fatType_ == 16 ? 0xFFF7 : 0x0FFFFFF7;
  // Free, reserved, bad and end-of-chain values, and clusters outside the
  // data area, all end the chain.
  if (value < 2 || value >= end || !IsDataCluster(value)) return 0;
  return value;
}

uint32_t FatFileSystemModeler::NextFreeCluster(uint32_t cluster) {
  const uint64_t from = uint64_t{cluster} + 1;
  uint64_t next = from;
  for (; IsDataCluster(next); ++next) {
    // Known to be in use: skipped at once.
    if (next >= usedRun_.first && next < usedRun_.second) next = usedRun_.second;
    if (!IsDataCluster(next)) break;
    uint32_t value = 0;
    if (!TableEntry(static_cast<uint32_t>(next), &value)) return 0;
    if (value == 0) break;
  }
  // Every cluster in [from, next) is in use; kept when it reaches further.
  if (from <= usedRun_.second && next >= usedRun_.first)
    usedRun_ = {std::min(from, usedRun_.first), std::max(next, usedRun_.second)};
  else if (next - from > usedRun_.second - usedRun_.first)
    usedRun_ = {from, next};
  return IsDataCluster(next) ? static_cast<uint32_t>(next) : 0;
}

bool FatFileSystemModeler::WellFormedShort(const uint8_t* e) const {
  base::LeReader r(e, kEntrySize);
  const uint8_t attr = e[0x0B];
  // Read-only, hidden, system, directory and archive bits only.
  if (attr & 0xC8) return false;
  for (int i = 1; i < 11; ++i)
    if (e[i] < 0x20 || std::strchr("\"*+,./:;<=>?[\\]|", e[i])) return false;
  if (e[0x0D] > 199 || !IsDosTimeValid(r.U16(0x0E)) || !ValidDate(r.U16(0x10)) ||
      !ValidDate(r.U16(0x12)) || !IsDosTimeValid(r.U16(0x16)) || !ValidDate(r.U16(0x18)))
    return false;
  const uint32_t start = StartCluster(e);
  const uint32_t size = r.U32(0x1C);
  if (attr & FoundEntry::kDirectory) return IsDataCluster(start) && size == 0;
  if (start == 0) return size == 0;
  return IsDataCluster(start) && size <= totalClusters_ * ClusterBytes();
}

bool FatFileSystemModeler::LongName::Take(const uint8_t* e) {
  char16_t piece[kLongNamePieceChars];
  int pieceLength = 0;
  if (!WellFormedPiece(e, piece, &pieceLength)) {
    Clear();
    pieces = 1;  // spoilt: the short name stands
    return false;
  }
  const uint8_t sum = e[0x0D];
  const bool live = !MarkedDeleted(e[0]);
  // A live piece carries its number, the name's last part marked 0x40; a
  // deleted one has lost it, and shows its end only by what follows it.
  const uint8_t number = e[0] & 0x1F;
  const bool holdsEnd = live ? (e[0] & 0x40) != 0 : pieceLength < kLongNamePieceChars;
  const bool goesOn = pieces > 0 && whole && sum == checksum && (!live || number == next);
  if (holdsEnd || !goesOn) {
    // A new name: whole when it begins with its end, or (deleted, its end
    // not shown) right after what is not a piece.
    whole = holdsEnd ? (!live || number != 0) : (!live && pieces == 0);
    pieces = 0;
    length = 0;
    checksum = sum;
  }
  next = static_cast<uint8_t>(number - 1);
  if (++pieces > 20 || length + pieceLength > FoundEntry::kMaxName) {
    whole = false;
    return true;
  }
  // Pieces come last part first: each goes in front of the others.
  length += pieceLength;
  std::copy(piece, piece + pieceLength, chars + FoundEntry::kMaxName - length);
  return true;
}

bool FatFileSystemModeler::LongName::Fits(const uint8_t* e) const {
  const char16_t* from = chars + FoundEntry::kMaxName - length;
  return length > 0 && LongNameMatches(checksum, from, length, e);
}

int FatFileSystemModeler::LongName::NameFor(const uint8_t* e, char16_t* name) const {
  if (pieces == 0 || !whole || length > kMaxNameChars) return 0;
  // A live name ends with its piece 1.
  if (!MarkedDeleted(e[0]) && next != 0) return 0;
  const char16_t* from = chars + FoundEntry::kMaxName - length;
  // A long name stands only for the short entry it was made for, and never
  // as a name of the folder itself or its parent.
  if (!Fits(e) || IsDotName(from, length)) return 0;
  std::copy(from, from + length, name);
  return length;
}

bool FatFileSystemModeler::HoldsDeletedEntries(const uint8_t* unit, size_t bytes,
                                               size_t from) const {
  LongName name;
  for (size_t at = from; at + kEntrySize <= bytes; at += kEntrySize) {
    if (IsAllZero(unit + at, kEntrySize)) {
      name.Clear();
      continue;
    }
    if (!MarkedDeleted(unit[at])) return false;
    uint8_t e[kEntrySize];
    ReadEntry(unit + at, e);
    if (e[0x0B] == kAttrLongName) {
      if (!name.Take(e)) return false;
      continue;
    }
    if (!WellFormedShort(e)) return false;
    // Pieces cut off by another name's stand alone (their short entry is
    // gone); those right before a short entry must be its own.
    if (name.open() && !name.Fits(e)) return false;
    name.Clear();
  }
  return true;
}

bool FatFileSystemModeler::GivenInTurn(const uint8_t* unit, size_t from, size_t bytes,
                                       uint64_t front) {
  for (size_t at = from; at + kEntrySize <= bytes; at += kEntrySize) {
    uint8_t e[kEntrySize];
    ReadEntry(unit + at, e);
    const uint32_t start = StartCluster(e);
    if (IsAllZero(e, kEntrySize) || e[0x0B] == kAttrLongName || start == 0) continue;
    if (front != 0 && !IsNextFree(front, start, 0)) return false;
    front = AfterEntry(e);
  }
  return true;
}

size_t FatFileSystemModeler::WalkEnd(const uint8_t* unit, size_t bytes, uint64_t front) {
  for (size_t at = 0; at + kEntrySize <= bytes; at += kEntrySize) {
    if (unit[at] != 0) continue;
    // Some drivers mark a deleted entry with 0 in place of 0xE5: what
    // follows counts only when every record is a deleted entry or unused,
    // their files given out in turn after those before them.
    if (IsAllZero(unit + at, kEntrySize) || !HoldsDeletedEntries(unit, bytes, at)) return at;
    for (size_t before = 0; before < at; before += kEntrySize)
      if (unit[before + 0x0B] != kAttrLongName && StartCluster(unit + before) != 0)
        front = AfterEntry(unit + before);
    return GivenInTurn(unit, at, bytes, front) ? bytes : at;
  }
  return bytes;
}

bool FatFileSystemModeler::HoldsTogether(const uint8_t* unit, uint32_t cluster, bool searched,
                                         uint64_t front) {
  // The allocator gave out the clusters in turn: the first entry's own
  // start at the first free one after the files named before it.
  if (const uint32_t start = FirstStart(unit)) return IsNextFree(front, start, cluster);
  // Nothing to tell: only a cluster that follows the folder's at once.
  return !searched;
}

uint32_t FatFileSystemModeler::FirstStart(const uint8_t* unit) const {
  for (size_t at = 0; at + kEntrySize <= ClusterBytes(); at += kEntrySize) {
    const uint8_t* e = unit + at;
    if (IsAllZero(e, kEntrySize) || e[0x0B] == kAttrLongName) continue;
    if (const uint32_t start = StartCluster(e)) return start;
  }
  return 0;
}

bool FatFileSystemModeler::BeginsOwnFolder(const DirRef& dir, const uint8_t* unit) const {
  static const uint8_t kDotDot[11] = {'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  if (ClusterBytes() < 2 * kEntrySize || !BeginsFolder(unit) ||
      StartCluster(unit) != dir.firstCluster)
    return false;
  const uint8_t* up = unit + kEntrySize;
  if (std::memcmp(up, kDotDot, sizeof kDotDot) != 0 || !(up[0x0B] & FoundEntry::kDirectory))
    return false;
  // ".." names the parent's first cluster, 0 for the root (some systems
  // write the FAT32 root's cluster).
  const uint32_t parent = StartCluster(up);
  return parent == dir.parentCluster ||
         (dir.parentCluster == 0 && rootCluster_ != 0 && parent == rootCluster_);
}

bool FatFileSystemModeler::IsNextFree(uint64_t front, uint32_t start, uint32_t skip) {
  // The file's own clusters are taken once it was read: |start| need only
  // be free.
  return front != 0 && start >= front && NoneFreeUntaken(front, start, skip) &&
         IsFreeCluster(start);
}

bool FatFileSystemModeler::NoneFreeUntaken(uint64_t from, uint64_t to, uint32_t skip) {
  uint32_t free = FreeUntakenIn(from, to);
  if (free != 0 && free == skip) free = FreeUntakenIn(uint64_t{skip} + 1, to);
  return free == 0 && !ReadOnSpent();
}

uint32_t FatFileSystemModeler::FreeUntakenIn(uint64_t from, uint64_t to) {
  for (uint64_t cluster = std::max<uint64_t>(from, 2); cluster < to;) {
    if (!ReadOnStep()) return 0;
    const uint32_t free = NextFreeCluster(static_cast<uint32_t>(cluster - 1));
    if (free == 0 || free >= to) return 0;
    const uint64_t untaken = taken_.FirstUnclaimedFrom(free);
    if (untaken == free) return free;
    cluster = untaken;
  }
  return 0;
}

uint32_t FatFileSystemModeler::NextFreeUntaken(uint32_t cluster) {
  return FreeUntakenIn(uint64_t{cluster} + 1, uint64_t{totalClusters_} + 2);
}

uint32_t FatFileSystemModeler::NextFolderCluster(uint32_t first, uint32_t cluster, uint8_t* unit) {
  // What the read-on passes over holds no cluster of any folder's and is
  // not looked at again in this scan; a cluster of deleted entries decides.
  bool searched = false;  // past other data
  auto pass = [&](uint32_t c) {
    searched_.Add(c, uint64_t{c} + 1);
    searched = true;
  };
  for (uint64_t reads = 1;; ++reads) {
    if (reads % kSearchPauseEvery == 0) PassPauseGate(pauseEvent_);
    if (Stopped() || !ReadOnStep()) return 0;
    const uint32_t next = NextFreeUntaken(cluster);
    if (next == 0) return 0;
    cluster = next;
    const uint64_t unsearched = searched_.FirstUnclaimedFrom(cluster);
    if (unsearched != cluster) {
      if (!IsDataCluster(unsearched)) return 0;
      searched = true;
      cluster = static_cast<uint32_t>(unsearched - 1);
      continue;
    }
    // Another folder's own clusters are left for its walk.
    if (folderStarts_.count(cluster)) {
      pass(cluster);
      continue;
    }
    if (!ReadOnStep(kReadOnStepsPerRead) || !ReadClusters(cluster, 1, unit)) return 0;
    if (BeginsFolder(unit)) {
      pass(cluster);
      continue;
    }
    // A cluster never written right after the folder's: it ended there.
    if (IsAllZero(unit, ClusterBytes()) && !searched) return 0;
    if (IsAllZero(unit, kEntrySize) || !HoldsDeletedEntries(unit, ClusterBytes(), 0)) {
      pass(cluster);
      continue;
    }
    switch (OwnerOf(first, unit, cluster, searched)) {
      case Owner::kThis:
        return cluster;
      case Owner::kOther:
      case Owner::kUnknown:
        // Left for the other folder's read-on, known or named later.
        searched = true;
        break;
      case Owner::kNobody:
        // Some folder's, and its files: no read-on takes them.
        taken_.Add(cluster, uint64_t{cluster} + 1);
        TakeNamedFiles(unit);
        searched = true;
        break;
    }
  }
}

std::vector<uint32_t> FatFileSystemModeler::NamedParents(const uint8_t* unit) {
  std::vector<uint32_t> parents;
  std::vector<uint8_t> child(ClusterBytes());
  for (size_t at = 0; at + kEntrySize <= ClusterBytes(); at += kEntrySize) {
    const uint8_t* e = unit + at;
    const uint32_t start = StartCluster(e);
    if (e[0x0B] == kAttrLongName || !(e[0x0B] & FoundEntry::kDirectory) || !IsDataCluster(start) ||
        !IsFreeCluster(start) || !ReadOnStep(kReadOnStepsPerRead) ||
        !ReadClusters(start, 1, child.data()) ||
        !BeginsFolder(child.data()) || StartCluster(child.data()) != start)
      continue;
    parents.push_back(StartCluster(child.data() + kEntrySize));
  }
  return parents;
}

FatFileSystemModeler::Fit FatFileSystemModeler::FitAfter(uint32_t first, const Tail& tail,
                                                         const uint8_t* unit, uint32_t cluster,
                                                         bool holds,
                                                         const std::vector<uint32_t>& parents) {
  if (!tail.open || tail.last >= cluster) return Fit::kNone;
  // A folder whose last entry names a subfolder got nothing more while
  // that one goes on: what follows in turn is the subfolder's.
  if (tail.lastChild != 0) {
    auto child = tails_.find(tail.lastChild);
    if (child != tails_.end() && child->second.open && child->second.last < cluster)
      return Fit::kNone;
  }
  // A subfolder's ".." names its folder.
  bool named = false;
  for (uint32_t parent : parents) {
    if (parent != first) return Fit::kNone;
    named = true;
  }
  if (!holds) return Fit::kNone;
  if (named) return Fit::kEvidence;
  // A long name the tail left open goes on into the cluster, whole up to
  // its short entry.
  if (tail.name.open() && tail.name.whole) {
    LongName name = tail.name;
    char16_t chars[FoundEntry::kMaxName];
    for (size_t at = 0; at + kEntrySize <= ClusterBytes(); at += kEntrySize) {
      uint8_t e[kEntrySize];
      ReadEntry(unit + at, e);
      if (e[0x0B] != kAttrLongName) {
        if (name.NameFor(e, chars) != 0) return Fit::kEvidence;
        break;
      }
      if (!name.Take(e) || name.pieces == 1) break;
    }
  }
  return Fit::kOrder;
}

FatFileSystemModeler::Owner FatFileSystemModeler::OwnerOf(uint32_t first, const uint8_t* unit,
                                                          uint32_t cluster, bool searched) {
  const std::vector<uint32_t> parents = NamedParents(unit);
  const Tail& own = tails_[first];
  const Fit fit = FitAfter(first, own, unit, cluster,
                           HoldsTogether(unit, cluster, searched, own.front), parents);
  if (fit == Fit::kNone) return Owner::kUnknown;
  bool tie = false;
  for (uint32_t other : TailsHeldWith(first, unit, cluster)) {
    if (!ReadOnStep()) break;
    const Fit otherFit = FitAfter(other, tails_[other], unit, cluster, true, parents);
    if (otherFit > fit) return Owner::kOther;
    tie |= otherFit == fit;
  }
  // Not compared with every folder: it goes to none.
  if (ReadOnSpent()) return Owner::kUnknown;
  return tie ? Owner::kNobody : Owner::kThis;
}

std::vector<uint32_t> FatFileSystemModeler::TailsHeldWith(uint32_t first, const uint8_t* unit,
                                                          uint32_t cluster) {
  std::vector<uint32_t> held;
  // A tail is held when no free, untaken cluster lies between where it
  // would go on and the cluster's first file (or the cluster itself, when
  // it names no file with data). Tails are looked at nearest first: once
  // such a cluster lies between, it lies before every farther one too.
  const uint32_t start = FirstStart(unit);
  if (start != 0) {
    if (!IsFreeCluster(start)) return held;
    uint64_t reach = start;  // [reach, start) holds none
    for (auto it = openByFront_.upper_bound({start, UINT32_MAX}); it != openByFront_.begin();) {
      --it;
      if (!NoneFreeUntaken(it->first, reach, cluster)) break;
      reach = it->first;
      if (it->second != first && tails_[it->second].last < cluster) held.push_back(it->second);
    }
    return held;
  }
  uint64_t reach = cluster;  // (last, cluster) holds none
  for (auto it = openByLast_.lower_bound({cluster, 0}); it != openByLast_.begin();) {
    --it;
    if (!NoneFreeUntaken(uint64_t{it->first} + 1, reach, 0)) break;
    reach = uint64_t{it->first} + 1;
    if (it->second != first) held.push_back(it->second);
  }
  return held;
}

void FatFileSystemModeler::SetTail(uint32_t first, const Tail& tail) {
  Tail& kept = tails_[first];
  if (kept.open) {
    openByFront_.erase({kept.front, first});
    openByLast_.erase({kept.last, first});
  }
  kept = tail;
  if (kept.open) {
    openByFront_.insert({kept.front, first});
    openByLast_.insert({kept.last, first});
  }
}

void FatFileSystemModeler::Summarize(const uint8_t* unit, uint32_t cluster,
                                     const LongName& before, Tail* tail) {
  tail->last = cluster;
  tail->name = before;
  const uint64_t start = tail->front;
  for (size_t at = 0; at + kEntrySize <= ClusterBytes(); at += kEntrySize) {
    uint8_t e[kEntrySize];
    ReadEntry(unit + at, e);
    if (e[0x0B] == kAttrLongName) {
      tail->name.Take(e);
    } else {
      tail->name.Clear();
      const uint32_t first = StartCluster(e);
      if (IsAllZero(e, kEntrySize) || (e[0x0B] & kAttrVolumeLabel) || e[0] == '.' ||
          !IsDataCluster(first))
        continue;
      tail->lastChild = (e[0x0B] & FoundEntry::kDirectory) ? first : 0;
      tail->front = AfterEntry(e);
    }
  }
  if (tail->front == start && start == 0) tail->front = uint64_t{cluster} + 1;
  tail->open = WalkEnd(unit, ClusterBytes(), start) == ClusterBytes() &&
               !HasUnusedRecord(unit, ClusterBytes());
}

void FatFileSystemModeler::FileClusters(uint32_t start, uint64_t size) {
  clusterList_.clear();
  // Without its chain, a deleted file lies in its start cluster and the
  // free clusters after it, as they were given out. A start cluster in use
  // again holds another file's bytes: the file gets no clusters.
  if (size == 0 || !IsDataCluster(start)) return;
  const uint64_t count = (size + ClusterBytes() - 1) / ClusterBytes();
  if (count > totalClusters_ || !IsFreeCluster(start)) return;
  clusterList_.push_back(start);
  for (uint32_t cluster = start; clusterList_.size() < count;) {
    cluster = NextFreeCluster(cluster);
    if (cluster == 0) break;
    clusterList_.push_back(cluster);
  }
}

uint64_t FatFileSystemModeler::AfterEntry(const uint8_t* e) {
  const uint32_t start = StartCluster(e);
  clusterList_.clear();
  if (!(e[0x0B] & FoundEntry::kDirectory))
    FileClusters(start, base::LeReader(e, kEntrySize).U32(0x1C));
  return clusterList_.empty() ? uint64_t{start} + 1 : clusterList_.back() + 1;
}

void FatFileSystemModeler::TakeFileClusters() {
  for (size_t i = 0; i < clusterList_.size();) {
    size_t end = i + 1;
    while (end < clusterList_.size() && clusterList_[end] == clusterList_[end - 1] + 1) ++end;
    taken_.Add(clusterList_[i], clusterList_[end - 1] + 1);
    i = end;
  }
}

void FatFileSystemModeler::TakeNamedFiles(const uint8_t* unit) {
  for (size_t at = 0; at + kEntrySize <= ClusterBytes(); at += kEntrySize) {
    const uint8_t* e = unit + at;
    if (e[0x0B] == kAttrLongName || (e[0x0B] & FoundEntry::kDirectory)) continue;
    FileClusters(StartCluster(e), base::LeReader(e, kEntrySize).U32(0x1C));
    TakeFileClusters();
  }
}

int64_t FatFileSystemModeler::Scan(PartitionerInfo* volume,
                                   const std::atomic<uint32_t>* stopFlag,
                                   base::WaitableEvent* pauseEvent,
                                   const FileFoundCallback& onFile,
                                   const ScanProgressCallback& onProgress) {
  scanVolume_ = volume;
  // Progress: the share of the folder tree walked (see WalkProgress).
  ScanProgressMeter progress(onProgress, clock_);
  ProgressScope progressScope(this, &progress);
  stopFlag_ = stopFlag;
  pauseEvent_ = pauseEvent;
  onFile_ = &onFile;
  visited_ = 0;
  readFailed_ = false;
  usedRun_ = {0, 0};
  readOnSteps_ = 0;
  searched_.Clear();
  taken_.Clear();
  tails_.clear();
  openByFront_.clear();
  openByLast_.clear();
  folderStarts_.clear();
  if (rootCluster_ != 0) folderStarts_.insert(rootCluster_);
  entryStarts_.Reset(uint64_t{totalClusters_} + 2);
  DirRef root;
  root.root = true;
  root.firstCluster = rootCluster_;
  // A first pass collects the folders' first clusters, and the deleted
  // folders' tails and files as their first clusters show them, before any
  // read-on: a read-on then knows the folders named later in the walk.
  for (bool collect : {true, false}) {
    collecting_ = collect;
    liveClusters_.clear();
    deletedClusters_.clear();
    if (!WalkDirectory(root, 0) || readFailed_) break;
  }
  collecting_ = false;
  fatWindow_.Drop();
  std::unordered_set<uint32_t>().swap(liveClusters_);
  std::unordered_set<uint32_t>().swap(deletedClusters_);
  std::unordered_set<uint32_t>().swap(folderStarts_);
  entryStarts_.Clear();
  std::unordered_map<uint32_t, Tail>().swap(tails_);
  openByFront_.clear();
  openByLast_.clear();
  std::vector<uint64_t>().swap(clusterList_);
  searched_.Clear();
  taken_.Clear();
  stopFlag_ = nullptr;
  pauseEvent_ = nullptr;
  onFile_ = nullptr;
  progress.End();
  return readFailed_ ? kScanFailed : visited_;
}

bool FatFileSystemModeler::WalkDirectory(const DirRef& dir, int depth) {
  if (Stopped()) return false;
  LongName longName;
  std::vector<uint8_t> unit;
  if (dir.root && fatType_ != 32) {
    // The fixed root directory, read once.
    if (rootDirSectors_ == 0) return true;
    PassPauseGate(pauseEvent_);
    if (Stopped()) return false;
    unit.resize(size_t{rootDirSectors_} * bytesPerSector_);
    if (!ReadSectors(firstDataSector_ - rootDirSectors_, rootDirSectors_, unit.data())) {
      readFailed_ = true;
      return true;
    }
    return WalkUnit(dir, unit.data(), unit.size(), &longName, depth, 0, dir.share) !=
           Step::kEndScan;
  }
  if (dir.root && !IsDataCluster(dir.firstCluster)) {
    readFailed_ = true;
    return true;
  }
  // The space of a deleted directory that is in use again holds other data.
  if (dir.deleted && !IsFreeCluster(dir.firstCluster)) return true;
  std::unordered_set<uint32_t>& visited = dir.deleted ? deletedClusters_ : liveClusters_;
  unit.resize(ClusterBytes());
  bool unitRead = false;  // the read-on read the cluster already
  const uint64_t units = collecting_ ? 1 : FolderUnits(dir);
  // Its length not known, its share goes also by the clusters its walk
  // reaches and reads.
  const WalkProgress::Span span(units ? nullptr : &walkProgress_, dir.share, dir.firstCluster,
                                totalClusters_ + 2);
  uint64_t unitIndex = 0;
  for (uint32_t cluster = dir.firstCluster; cluster != 0;) {
    PassPauseGate(pauseEvent_);
    if (Stopped()) return false;
    if (!IsDataCluster(cluster) || !visited.insert(cluster).second) return true;
    if (!unitRead && !ReadClusters(cluster, 1, unit.data())) {
      if (dir.root) readFailed_ = true;
      return true;
    }
    // A folder's first cluster begins with its own "." and "..": a deleted
    // one whose cluster does not holds other data by now.
    if (dir.deleted && cluster == dir.firstCluster && !BeginsOwnFolder(dir, unit.data())) {
      visited.erase(cluster);
      return true;
    }
    // Where the folder's next file was given its clusters, before this one.
    uint64_t front = 0;
    if (dir.deleted) {
      taken_.Add(cluster, uint64_t{cluster} + 1);
      Tail tail = cluster == dir.firstCluster ? Tail() : tails_[dir.firstCluster];
      front = tail.front;
      Summarize(unit.data(), cluster, longName, &tail);
      SetTail(dir.firstCluster, tail);
    }
    const WalkShare unitShare =
        units ? dir.share.Part(unitIndex, units) : dir.share.Half(unitIndex);
    ++unitIndex;
    const Step step =
        WalkUnit(dir, unit.data(), unit.size(), &longName, depth, front, unitShare);
    if (step == Step::kEndScan) return false;
    if (step == Step::kEndDirectory) {
      if (dir.deleted) {
        Tail tail = tails_[dir.firstCluster];
        tail.open = false;
        SetTail(dir.firstCluster, tail);
      }
      return true;
    }
    if (dir.deleted) {
      // Its next cluster was given out after the data of the files it names
      // so far; the read-on is left to the second pass.
      if (collecting_ || !tails_[dir.firstCluster].open) return true;
      cluster = NextFolderCluster(dir.firstCluster, cluster, unit.data());
      unitRead = true;
    } else {
      cluster = NextCluster(cluster);
      unitRead = false;
    }
  }
  return true;
}

FatFileSystemModeler::Step FatFileSystemModeler::WalkUnit(const DirRef& dir, const uint8_t* unit,
                                                          size_t bytes, LongName* longName,
                                                          int depth, uint64_t front,
                                                          const WalkShare& share) {
  const size_t walkEnd = WalkEnd(unit, bytes, front);
  const uint64_t entries = CountShortEntries(unit, walkEnd);
  uint64_t entryIndex = 0;
  for (size_t at = 0; at + kEntrySize <= walkEnd; at += kEntrySize) {
    if (IsAllZero(unit + at, kEntrySize)) {  // never used
      longName->Clear();
      continue;
    }
    uint8_t e[kEntrySize];
    ReadEntry(unit + at, e);
    const uint8_t attr = e[0x0B];
    if (attr == kAttrLongName) {
      longName->Take(e);
      continue;
    }
    if (attr & kAttrVolumeLabel) {
      longName->Clear();
      continue;
    }

    const WalkShare entryShare = share.Part(entryIndex++, entries);
    if (!collecting_) ReportProgress(entryShare);

    char16_t name[FoundEntry::kMaxName];
    int length = longName->NameFor(e, name);
    const bool hasLong = length > 0;
    longName->Clear();
    // A deleted directory's cluster may hold anything by now.
    if (dir.deleted && ((!hasLong && e[0] < 0x20) || attr > 0x2F)) return Step::kEndDirectory;
    if (!hasLong) length = ShortName(e, name);
    if (IsDotName(name, length)) continue;

    const bool marked = dir.deleted || e[0] == kDeletedMark;
    if (IsDataCluster(StartCluster(e))) entryStarts_.Note(StartCluster(e), !marked);
    const bool isDirectory = (attr & FoundEntry::kDirectory) != 0;
    uint64_t number = 0;
    if (collecting_) {
      // A deleted folder's files are known before any read-on.
      if (marked && !isDirectory && WellFormedShort(e)) {
        FileClusters(StartCluster(e), base::LeReader(e, kEntrySize).U32(0x1C));
        TakeFileClusters();
      }
    } else if (marked || isDirectory) {
      entry_ = FoundEntry();
      std::copy(name, name + length, entry_.name);
      entry_.nameLength = static_cast<uint8_t>(length);
      if (!ReportEntry(dir, e, &number)) return Step::kEndDirectory;
      // The clusters a file of a deleted folder takes hold none of the
      // folder's entries.
      if (dir.deleted && !isDirectory) TakeFileClusters();
    }
    if (!collecting_) ++visited_;
    // Read-ons never take a cluster a folder begins at.
    if (isDirectory && (!marked || WellFormedShort(e)) && IsDataCluster(StartCluster(e)))
      folderStarts_.insert(StartCluster(e));
    if (isDirectory && depth + 1 < kMaxWalkDepth) {
      DirRef child;
      child.firstCluster = StartCluster(e);
      child.parentCluster = dir.root ? 0 : dir.firstCluster;
      child.number = number;
      child.deleted = marked;
      child.share = entryShare;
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
  clusterList_.clear();
  if (entry_.attributes & FoundEntry::kDirectory) {
    // Kept for the folder paths of what lies below it.
    if (RecordStoreFile* store = RecordStoreFile::Get()) store->Store(entry_.recordNumber, entry_);
    return ReportFoundFile(entry_, list, *onFile_) != 0;
  }
  list.size = entry_.dataSize;
  if (list.size > 0) {
    const uint32_t start = StartCluster(e);
    if (!IsDataCluster(start)) return true;
    FileClusters(start, list.size);
    // A file that cannot be told whole is listed without content; its run
    // stays taken by it for the folder walk.
    const bool trusted = entryStarts_.RunIsOwn(clusterList_);
    // A list short of the size leaves the content unstored.
    list.clusters = clusterList_.data();
    list.count = trusted ? static_cast<uint32_t>(clusterList_.size()) : 0;
  }
  return ReportFoundFile(entry_, list, *onFile_) != 0;
}

uint64_t FatFileSystemModeler::FolderUnits(const DirRef& dir) {
  // A deleted folder has lost its chain; its length is not known ahead (0).
  if (dir.deleted) return 0;
  // No folder holds more than 65536 entries.
  const uint64_t most = std::max<uint64_t>(1, (uint64_t{65536} * kEntrySize) / ClusterBytes());
  // The table past where the walk ends may be unreadable: counting never
  // fails the scan.
  const bool failed = readFailed_;
  const uint64_t units = CountChainUnits(
      dir.firstCluster, most, [this](uint32_t c) { return NextCluster(c); },
      [this](uint32_t c) { return !IsDataCluster(c) || liveClusters_.count(c) != 0; });
  readFailed_ = failed;
  return units;
}
