#ifndef VESTERLY_MODEL_NTFSFILE_H_
#define VESTERLY_MODEL_NTFSFILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/strings/string16.h"
#include "model/FoundEntry.h"

class NtfsFileSystemModeler;

// One run of clusters of a non-resident attribute.
struct DataRun {
  // A run without a place on the volume (sparse); it reads as zeros.
  static constexpr uint64_t kSparse = ~uint64_t{0};

  uint64_t lcn = 0;  // volume cluster, or kSparse
  uint32_t length = 0;  // clusters
};

// One attribute of an MFT record.
struct NtfsAttribute {
  std::optional<base::string16> attrName;  // none when unnamed
  uint8_t nonResident = 0;
  uint16_t attributeId = 0;
  // Resident: the value's length within the attribute. Non-resident: the
  // data size, at most the allocated size.
  uint64_t dataLength = 0;
  uint64_t lowestVcn = 0;  // first cluster of the file this extent maps
  std::vector<DataRun> runs;
  uint32_t attributeOffset = 0;
  uint16_t valueOffset = 0;
  // Resident value, copied from the fixed-up record and cut to the
  // attribute's bytes.
  std::vector<uint8_t> residentValue;
};

// Decodes a run list. False (the attribute is dropped) for a length size of
// 0 or above 8, an offset size above 8, a length that does not fit in 32
// bits, a cluster number that leaves the 63-bit range, or a list that runs
// past |bytes| without its end marker.
bool DecodeDataRuns(const uint8_t* bytes, size_t size, std::vector<DataRun>* runs);

// Clusters mapped by |runs| (sparse runs included).
uint64_t RunClusters(const std::vector<DataRun>& runs);

// Applies the update-sequence fixup to a record of |size| bytes. False when
// the sequence array or a fixed position lies outside the record.
bool ApplyFixup(uint8_t* record, size_t size);

// One MFT record as an object.
class CMftFile {
 public:
  explicit CMftFile(NtfsFileSystemModeler* owner) : owner_(owner) {}
  virtual ~CMftFile();
  CMftFile(const CMftFile&) = delete;
  CMftFile& operator=(const CMftFile&) = delete;

 protected:
  NtfsFileSystemModeler* owner_;
};

// A parsed MFT record.
class CNtfsFile : public CMftFile {
 public:
  // How much of a record to parse.
  enum ParseMode : int {
    kFull = 0,      // everything, following an attribute list
    kNameOnly = 1,  // name, parent, times, sizes; names from the list too
    kNoList = 2,    // everything but the attribute list (extension records)
  };
  // Bounds of an attribute list that is followed.
  static constexpr uint32_t kMaxListBytes = 256 * 1024;
  static constexpr uint32_t kMaxListEntries = kMaxListBytes / 0x20;

  explicit CNtfsFile(NtfsFileSystemModeler* owner);
  ~CNtfsFile() override;

  // Fills the object from a fixed-up record of |size| bytes. Fields that do
  // not fit the record end the walk; the result is what was parsed so far.
  void Parse(uint64_t recordNumber, const uint8_t* record, size_t size, int flag);

  const FoundEntry& entry() const { return entry_; }
  FoundEntry& entry() { return entry_; }
  const std::vector<std::unique_ptr<NtfsAttribute>>& dataAttributes() const {
    return dataAttributes_;
  }
  std::vector<std::unique_ptr<NtfsAttribute>>& dataAttributes() {
    return dataAttributes_;
  }
  // The file's content: the unnamed data attribute wherever it was found;
  // without one, the first named one, unless the attribute list names an
  // unnamed one that could not be taken (then null).
  const NtfsAttribute* FileData() const;
  const NtfsAttribute* bitmapAttribute() const { return bitmapAttribute_.get(); }
  const std::vector<uint8_t>& record() const { return record_; }
  // Flags at 0x16 (bit 0 in use, bit 1 directory).
  uint16_t recordFlags() const { return recordFlags_; }

 private:
  void Clear();
  // Builds the attribute at |offset|; null when it is dropped.
  std::unique_ptr<NtfsAttribute> BuildAttribute(uint32_t offset, uint32_t length);
  void ParseFileName(const uint8_t* value, size_t size);
  void MergeAttributeList(const uint8_t* value, size_t size, int flag);
  // Takes the attribute |id| of |extension| into this record.
  void TakeFileName(const CNtfsFile& extension, uint16_t id);
  void TakeDataExtent(CNtfsFile* extension, uint16_t id, bool unnamed);
  void AddDataAttribute(std::unique_ptr<NtfsAttribute> attribute);

  // A resident $FILE_NAME value of the record.
  struct FileNameValue {
    uint16_t attributeId;
    uint32_t offset;
    uint32_t length;
  };

  FoundEntry entry_;
  std::vector<std::unique_ptr<NtfsAttribute>> dataAttributes_;
  std::unique_ptr<NtfsAttribute> bitmapAttribute_;
  std::vector<uint8_t> record_;
  std::vector<FileNameValue> fileNames_;
  uint16_t recordFlags_ = 0;
  bool unnamedDataMissing_ = false;
};

#endif  // VESTERLY_MODEL_NTFSFILE_H_
