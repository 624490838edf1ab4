/*
 * Turns the raw bytes of one MFT record into a found-file entry plus the data and bitmap
 * attributes that lead to its content. Parse copies the record, walks its attributes and builds
 * the wanted ones, decoding run lists into volume clusters. When the record carries an attribute
 * list, the owner opens the records it names, without following lists of their own, and their
 * names and data extents are merged into this one. ApplyFixup has to run on the record before it
 * is parsed. FileData then picks the attribute that stands for the file's content.
 */
#include "model/NtfsFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

#include "base/le_bytes.h"
#include "model/NtfsFileSystemModeler.h"

namespace {

constexpr uint32_t kTypeStandardInformation = 0x10;
constexpr uint32_t kTypeAttributeList = 0x20;
constexpr uint32_t kTypeFileName = 0x30;
constexpr uint32_t kTypeData = 0x80;
constexpr uint32_t kTypeBitmap = 0xB0;
constexpr uint32_t kTypeEnd = 0xFFFFFFFFu;
// Marks a short 8.3 name, which is used only while no other name has been found.
constexpr uint8_t kDosNamespace = 2;
constexpr uint16_t kRecordIsDirectory = 0x0002;
constexpr uint16_t kAttributeCompressed = 0x0001;
constexpr uint16_t kAttributeSparse = 0x8000;

// Cluster numbers stay in the signed 63-bit range, so no decoded run can be mistaken for
// DataRun::kSparse, which has all 64 bits set.
constexpr int64_t kMaxLcn = std::numeric_limits<int64_t>::max();

// Tests before adding, because the unsigned sum would otherwise wrap and make a huge size look
// tiny.
uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b
             ? std::numeric_limits<uint64_t>::max()
             : a + b;
}

// Folds ASCII a to z only; other letters must match exactly.
char16_t FoldCase(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// An absent name and an empty one are equal, since both mean the unnamed attribute.
bool SameName(const std::optional<base::string16>& a,
              const std::optional<base::string16>& b) {
  bool aNamed = a && !a->empty();
  bool bNamed = b && !b->empty();
  if (aNamed != bNamed) return false;
  if (!aNamed) return true;
  if (a->size() != b->size()) return false;
  for (size_t i = 0; i < a->size(); ++i)
    if (FoldCase((*a)[i]) != FoldCase((*b)[i])) return false;
  return true;
}

// The caller must have checked that count 16-bit units fit at offset.
base::string16 ReadName(const base::LeReader& bytes, uint64_t offset, size_t count) {
  base::string16 name;
  name.reserve(count);
  for (size_t i = 0; i < count; ++i) name.push_back(bytes.U16(offset + 2 * i));
  return name;
}

}  // namespace

// The low half of a run's header byte is the size of its length field, the high half the size of
// its offset field. For the bytes 21 18 34 56 00 the length takes one byte, 0x18 or 24 clusters,
// and the offset two, 0x5634, so the run starts at cluster 22068. On false, runs may still hold
// what was decoded before the bad run.
bool DecodeDataRuns(const uint8_t* bytes, size_t size, std::vector<DataRun>* runs) {
  runs->clear();
  base::LeReader list(bytes, size);
  uint64_t pos = 0;
  int64_t lcn = 0;
  // The end of the bytes ends the list as a zero header would.
  while (list.Fits(pos, 1)) {
    uint8_t header = list.U8(pos++);
    if (header == 0) break;
    unsigned lengthSize = header & 0x0F;
    unsigned offsetSize = header >> 4;
    if (lengthSize == 0 || lengthSize > 8 || offsetSize > 8) return false;
    if (!list.Fits(pos, lengthSize + offsetSize)) return false;
    uint64_t length = list.Uint(pos, lengthSize);
    pos += lengthSize;
    if (length > std::numeric_limits<uint32_t>::max()) return false;
    // A hole leaves lcn alone, so the next offset counts from the last run that has a place on the
    // volume.
    if (offsetSize == 0) {
      runs->push_back({DataRun::kSparse, static_cast<uint32_t>(length)});
      continue;
    }
    // The offset is relative to the previous run's start and may be negative. The upper bound is
    // tested before the addition so that the signed sum cannot overflow; the second test refuses a
    // cluster below 0.
    int64_t delta = list.Int(pos, offsetSize);
    pos += offsetSize;
    if ((delta > 0 && lcn > kMaxLcn - delta) || lcn + delta < 0) return false;
    lcn += delta;
    // The run must also end inside the cluster range.
    if (static_cast<uint64_t>(lcn) > static_cast<uint64_t>(kMaxLcn) - length)
      return false;
    runs->push_back({static_cast<uint64_t>(lcn), static_cast<uint32_t>(length)});
  }
  return true;
}

uint64_t RunClusters(const std::vector<DataRun>& runs) {
  uint64_t total = 0;
  for (const DataRun& run : runs) total = SaturatingAdd(total, run.length);
  return total;
}

// Entry 0 of the array is the sequence number itself, so copying starts at entry 1. That entry
// goes to offset 510 and entry 2 to offset 1022, the last two bytes of each 512-byte block; a
// 1024-byte record therefore has a count of 3.
bool ApplyFixup(uint8_t* record, size_t size) {
  base::LeReader bytes(record, size);
  if (!bytes.Fits(0, 8)) return false;
  uint16_t arrayOffset = bytes.U16(4);
  uint16_t count = bytes.U16(6);
  if (!bytes.Fits(arrayOffset, uint64_t{count} * 2)) return false;
  for (uint32_t i = 1; i < count; ++i) {
    uint64_t pos = 510 + uint64_t{i - 1} * 512;
    if (!bytes.Fits(pos, 2)) break;
    std::memcpy(record + pos, record + arrayOffset + 2 * i, 2);
  }
  return true;
}

CMftFile::~CMftFile() = default;

CNtfsFile::CNtfsFile(NtfsFileSystemModeler* owner) : CMftFile(owner) {}

CNtfsFile::~CNtfsFile() = default;

// Parse depends on this reset: data sizes are added up, attribute bits are ORed in, and a nonzero
// name length keeps a short name out.
void CNtfsFile::Clear() {
  entry_ = FoundEntry();
  dataAttributes_.clear();
  bitmapAttribute_.reset();
  record_.clear();
  fileNames_.clear();
  recordFlags_ = 0;
  unnamedDataMissing_ = false;
}

void CNtfsFile::Parse(uint64_t recordNumber, const uint8_t* record, size_t size,
                      int flag) {
  Clear();
  // The walk reads from this copy, and the offsets kept for names and attributes count from its
  // start, so the caller may reuse its buffer once Parse returns.
  record_.assign(record, record + size);
  entry_.recordNumber = recordNumber;
  base::LeReader bytes(record_.data(), record_.size());
  recordFlags_ = bytes.U16(0x16);
  if (recordFlags_ & kRecordIsDirectory) entry_.attributes = FoundEntry::kDirectory;

  // The used size comes from the record and may be damaged, so it is capped by the real size.
  const uint64_t inUse = std::min<uint64_t>(bytes.U32(0x18), size);
  uint64_t offset = bytes.U16(0x14);
  uint64_t listOffset = 0, listLength = 0;
  bool haveList = false;
  std::unique_ptr<NtfsAttribute> outsideList;  // a non-resident list

  while (bytes.Fits(offset, 8)) {
    uint32_t type = bytes.U32(offset);
    uint32_t length = bytes.U32(offset + 4);
    // A zero length would keep the walk at the same offset forever.
    if (type == kTypeEnd || length == 0) break;
    if (offset + length > inUse) break;
    if (type < 0x10 || type > 0x100 || type % 0x10 != 0) break;
    base::LeReader attr = bytes.Sub(offset, length);
    bool nonResident = attr.U8(8) != 0;
    // Resident value, cut to the attribute.
    base::LeReader value;
    if (!nonResident && attr.Fits(0, 0x18))
      value = attr.Sub(attr.U16(0x14), attr.U32(0x10));

    switch (type) {
      case kTypeStandardInformation:
        if (!nonResident && value.Fits(0, 16)) {
          entry_.creation = value.U64(0);
          entry_.lastWrite = value.U64(8);
        }
        break;
      case kTypeAttributeList:
        // Only the first list counts. If a non-resident one is dropped by BuildAttribute,
        // listLength stays 0 and the merge below does nothing.
        if (flag != kNoList && !haveList && attr.Fits(0, 0x18)) {
          haveList = true;
          if (nonResident) {
            outsideList = BuildAttribute(static_cast<uint32_t>(offset), length);
          } else {
            listOffset = static_cast<uint64_t>(value.data() - record_.data());
            listLength = value.size();
          }
        }
        break;
      case kTypeFileName:
        if (!nonResident && attr.Fits(0, 0x18)) {
          // The position is kept with the attribute id so that a base record can later pick this
          // name through TakeFileName.
          fileNames_.push_back({attr.U16(0x0E),
                                static_cast<uint32_t>(value.data() - record_.data()),
                                static_cast<uint32_t>(value.size())});
          ParseFileName(value.data(), value.size());
        }
        break;
      case kTypeData: {
        uint64_t dataLength = 0;
        if (nonResident) {
          if (attr.Fits(0x30, 8)) dataLength = attr.U64(0x30);
        } else if (attr.Fits(0x10, 4)) {
          dataLength = attr.U32(0x10);
        }
        // Named streams count towards the size too, and the sum is made in each mode, even when no
        // attribute is built.
        entry_.dataSize = SaturatingAdd(entry_.dataSize, dataLength);
        if (flag != kNameOnly) {
          auto attribute = BuildAttribute(static_cast<uint32_t>(offset), length);
          if (attribute) AddDataAttribute(std::move(attribute));
        }
        break;
      }
      case kTypeBitmap:
        if (flag != kNameOnly) {
          auto attribute = BuildAttribute(static_cast<uint32_t>(offset), length);
          if (attribute) bitmapAttribute_ = std::move(attribute);
        }
        break;
      default:
        break;
    }
    // Attributes start on 8-byte boundaries: a length of 74 moves the offset by 80.
    offset += (uint64_t{length} + 7) & ~uint64_t{7};
  }

  // Extension records are merged once the record's own attributes are
  // known, so that their runs follow the ones held here.
  if (!haveList || !owner_) return;
  // A resident list is read in place, which works because merging never changes record_.
  if (!outsideList) {
    MergeAttributeList(record_.data() + listOffset, listLength, flag);
    return;
  }
  std::vector<uint8_t> list;
  if (owner_->ReadAttributeValue(*outsideList, kMaxListBytes, &list))
    MergeAttributeList(list.data(), list.size(), flag);
}

// The last name that is not a short one wins. The length check comes before the first write, so a
// truncated name leaves the entry as it was.
void CNtfsFile::ParseFileName(const uint8_t* data, size_t size) {
  base::LeReader value(data, size);
  if (!value.Fits(0, 0x42)) return;
  uint8_t nameSpace = value.U8(0x41);
  if (nameSpace == kDosNamespace && entry_.nameLength != 0) return;
  uint8_t nameLength = value.U8(0x40);
  if (!value.Fits(0x42, uint64_t{nameLength} * 2)) return;
  // The low 6 bytes of the 8-byte reference are the record number; the top two hold a sequence
  // number.
  entry_.parentNumber = value.Uint(0, 6);
  entry_.attributes |= value.U32(0x38);
  entry_.nameLength = nameLength;
  // nameLength comes from one byte, so the terminator lands at index 255 at most.
  for (int i = 0; i < nameLength; ++i) entry_.name[i] = value.U16(0x42 + 2 * i);
  entry_.name[nameLength] = 0;
}

// Offsets inside the attribute are checked against its own length, so a damaged one cannot reach
// into its neighbour. Null means that the caller goes on as if the attribute were absent.
std::unique_ptr<NtfsAttribute> CNtfsFile::BuildAttribute(uint32_t offset,
                                                         uint32_t length) {
  base::LeReader attr = base::LeReader(record_.data(), record_.size()).Sub(offset, length);
  if (!attr.Fits(0, 0x18)) return nullptr;
  auto attribute = std::make_unique<NtfsAttribute>();
  attribute->nonResident = attr.U8(8);
  attribute->attributeId = attr.U16(0x0E);
  attribute->attributeOffset = offset;
  uint8_t nameLength = attr.U8(9);
  if (nameLength) {
    uint16_t nameOffset = attr.U16(0x0A);
    if (!attr.Fits(nameOffset, uint64_t{nameLength} * 2)) return nullptr;
    attribute->attrName = ReadName(attr, nameOffset, nameLength);
  }
  if (!attribute->nonResident) {
    attribute->valueOffset = attr.U16(0x14);
    // No more than the attribute holds.
    base::LeReader value = attr.Sub(attribute->valueOffset, attr.U32(0x10));
    attribute->residentValue.assign(value.data(), value.data() + value.size());
    attribute->dataLength = value.size();
    return attribute;
  }
  // A non-resident header is longer than the 0x18 bytes checked above; the fields read below reach
  // up to 0x38.
  if (!attr.Fits(0, 0x40)) return nullptr;
  // Compressed data is not supported. A sparse attribute may carry a
  // compression unit without being compressed; it is read as it stands.
  const uint16_t flags = attr.U16(0x0C);
  const bool compressed = (flags & kAttributeCompressed) != 0 ||
                          (attr.U8(0x22) != 0 && !(flags & kAttributeSparse));
  if (compressed) return nullptr;
  // The data size is bounded by the allocated size; the runs bound it again
  // when the content is read.
  attribute->dataLength = std::min(attr.U64(0x30), attr.U64(0x28));
  attribute->lowestVcn = attr.U64(0x10);
  uint16_t runOffset = attr.U16(0x20);
  if (runOffset > length) return nullptr;
  if (!DecodeDataRuns(attr.data() + runOffset, length - runOffset, &attribute->runs))
    return nullptr;
  return attribute;
}

// Unnamed data goes to the front and named streams to the back in the order found, so front() is
// the unnamed attribute whenever there is one.
void CNtfsFile::AddDataAttribute(std::unique_ptr<NtfsAttribute> attribute) {
  if (attribute->attrName && !attribute->attrName->empty())
    dataAttributes_.push_back(std::move(attribute));
  else
    dataAttributes_.insert(dataAttributes_.begin(), std::move(attribute));
}

// The missing flag matters only when no unnamed attribute is held; it stops a named stream from
// passing as the file's content.
const NtfsAttribute* CNtfsFile::FileData() const {
  for (const auto& attribute : dataAttributes_)
    if (!attribute->attrName || attribute->attrName->empty()) return attribute.get();
  if (unnamedDataMissing_ || dataAttributes_.empty()) return nullptr;
  return dataAttributes_.front().get();
}

// Walks the list entries and fetches names, and in full mode data extents, that live in other
// records. Entries are taken in list order, which matters because a data extent is joined only
// where the runs so far end.
void CNtfsFile::MergeAttributeList(const uint8_t* data, size_t size, int flag) {
  base::LeReader list(data, size);
  // Each extension record is read once; it is parsed without its own list,
  // so nothing leads back here.
  std::map<uint64_t, std::unique_ptr<CNtfsFile>> extensions;
  uint64_t pos = 0;
  for (uint32_t n = 0; n < kMaxListEntries && list.Fits(pos, 0x1A); ++n) {
    uint32_t type = list.U32(pos);
    uint16_t length = list.U16(pos + 4);
    if (type == 0 || type == kTypeEnd || length == 0) break;
    const bool unnamed = list.U8(pos + 6) == 0;
    // Puts together the 48-bit record number from its low 32 and high 16 bits, leaving out the
    // sequence number after it.
    uint64_t holder = uint64_t{list.U32(pos + 0x10)} |
                      (uint64_t{list.U16(pos + 0x14)} << 32);
    uint16_t attributeId = list.U16(pos + 0x18);
    pos += (uint64_t{length} + 7) & ~uint64_t{7};
    const bool wanted =
        type == kTypeFileName || (type == kTypeData && flag == kFull);
    // Attributes held by this record itself were already taken by Parse; merging them again would
    // repeat them.
    if (!wanted || holder == entry_.recordNumber) continue;

    // A record that could not be opened is stored as null, so later entries that name it do not
    // try the read again.
    auto found = extensions.find(holder);
    if (found == extensions.end())
      found = extensions.emplace(holder, owner_->OpenNtfsRecord(holder, kNoList)).first;
    CNtfsFile* extension = found->second.get();
    if (type == kTypeFileName) {
      if (extension) TakeFileName(*extension, attributeId);
    } else if (extension) {
      TakeDataExtent(extension, attributeId, unnamed);
    } else if (unnamed) {
      unnamedDataMissing_ = true;
    }
  }
}

// A record can hold several names, so the id selects the one the list entry means. ParseFileName
// then applies the same short-name rule as for the record's own names.
void CNtfsFile::TakeFileName(const CNtfsFile& extension, uint16_t id) {
  for (const FileNameValue& value : extension.fileNames_) {
    if (value.attributeId != id) continue;
    ParseFileName(extension.record_.data() + value.offset, value.length);
    return;
  }
}

// Joins one extent to the stream of the same name, or starts that stream if this record has none.
// If the runs here cover 100 clusters, an extent with lowestVcn 100 is appended and one with 150
// is left out. A repeated entry for an appended extent is left out too, as the runs have grown
// past its start.
void CNtfsFile::TakeDataExtent(CNtfsFile* extension, uint16_t id, bool unnamed) {
  auto& theirs = extension->dataAttributes_;
  auto found = std::find_if(theirs.begin(), theirs.end(),
                            [&](const auto& a) { return a->attributeId == id; });
  if (found == theirs.end()) {
    if (unnamed) unnamedDataMissing_ = true;
    return;
  }
  auto mine = std::find_if(
      dataAttributes_.begin(), dataAttributes_.end(),
      [&](const auto& a) { return SameName(a->attrName, (*found)->attrName); });
  if (mine != dataAttributes_.end()) {
    // An extent continues the runs only where they end; after a gap the
    // content keeps what the runs before it map.
    if ((*mine)->nonResident && (*found)->nonResident &&
        RunClusters((*mine)->runs) == (*found)->lowestVcn)
      (*mine)->runs.insert((*mine)->runs.end(), (*found)->runs.begin(),
                           (*found)->runs.end());
    return;
  }
  if ((*found)->lowestVcn != 0) {
    // The first extent is missing: the content is not known.
    if (unnamed) unnamedDataMissing_ = true;
    return;
  }
  // The erase must follow the move: it removes the emptied pointer, which the next search by id
  // would otherwise dereference.
  AddDataAttribute(std::move(*found));
  theirs.erase(found);
}
