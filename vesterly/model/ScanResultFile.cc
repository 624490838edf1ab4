#include "model/ScanResultFile.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <rapidxml/rapidxml.hpp>
#include <rapidxml/rapidxml_print.hpp>

#include "base/files/file_util.h"
#include "base/strings/utf_string_conversions.h"
#include "base/time/time.h"
#include "common/DatLibContent.h"
#include "common/DatLibEncodeFileParam.h"
#include "common/DatLibFile.h"
#include "common/xml_nesting.h"
#include "model/ContentCipher.h"
#include "model/FileRecoverUtilBase.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileCumstomUtil.h"
#include "model/ScanCacheContent.h"
#include "model/ScanResultReader.h"
#include "model/ScanResultStore.h"

namespace {

using Document = rapidxml::xml_document<char>;
using Node = rapidxml::xml_node<char>;

constexpr char kDeclaration[] = "xml version='1.0' encoding='utf-8'";
// The container's scramble byte; readers take it from the header.
constexpr uint8_t kScrambleKey = 0x6B;

// FILETIME <-> microseconds: all bits set stands for the largest value.
int64_t FileTimeToMicroseconds(uint64_t filetime) {
  if (filetime == std::numeric_limits<uint64_t>::max())
    return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(filetime / 10);
}

// Low 32 bits as a signed number, the form the file keeps some fields in.
int64_t Low32Signed(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

class ResultWriter {
 public:
  ResultWriter() {
    doc_.append_node(doc_.allocate_node(rapidxml::node_pi, kDeclaration));
  }

  void AddRecord(const base::string16& volumeName, const FileRecoverUtilBase* data,
                 const std::vector<const RecoverFileInfo*>& files, int64_t createTime) {
    Node* record = doc_.allocate_node(rapidxml::node_element, "Record");
    AddAttribute(record, "RecordCount", std::to_string(files.size()));
    AddAttribute(record, "CreateTime", std::to_string(createTime));
    AddAttribute(record, "DiskPart", Utf8(volumeName));
    AddAttribute(record, "RecoverDataFile", Utf8(data ? data->GetName() : base::string16()));
    FileRecoverUtilBase::ScanId scanId;
    if (data && data->GetScanId(&scanId))
      AddAttribute(record, "ScanId", ScanIdText(scanId));
    for (const RecoverFileInfo* file : files)
      record->append_node(Item(*file));
    doc_.append_node(record);
  }

  std::string Print() const {
    std::string text;
    rapidxml::print(std::back_inserter(text), doc_, 0);
    return text;
  }

 private:
  Node* Item(const RecoverFileInfo& file) {
    Node* item = doc_.allocate_node(rapidxml::node_element, "RecordItem");
    const int64_t index = file.fileIndex < 0 ? -1 : file.fileIndex;
    const std::pair<const char*, std::string> fields[] = {
        {"fileIndex", std::to_string(index)},
        {"creationTime", std::to_string(FileTimeToMicroseconds(file.creationTime))},
        {"changeTime", std::to_string(FileTimeToMicroseconds(file.changeTime))},
        {"lastWriteTime", std::to_string(FileTimeToMicroseconds(file.lastWriteTime))},
        {"lastAccessTime", std::to_string(FileTimeToMicroseconds(file.lastAccessTime))},
        {"allocatedSize", std::to_string(file.allocatedSize)},
        {"dataSize", std::to_string(file.dataSize)},
        {"fileAttributes", std::to_string(file.fileAttributes)},
        {"fileName", Utf8(file.fileName)},
        {"fileFullPath", Utf8(file.fileFullPath)},
        {"fileExt", Utf8(file.fileExt)},
        {"zipedDataSize", std::to_string(Low32Signed(file.zipedDataSize))},
        {"curDirectoryFileReferenceNumber",
         std::to_string(Low32Signed(file.curDirectoryFileReferenceNumber))},
        {"recordId", std::to_string(file.recordId)},
    };
    for (const auto& [name, text] : fields)
      item->append_node(doc_.allocate_node(rapidxml::node_element, name, Keep(text), 0,
                                           text.size()));
    return item;
  }

  void AddAttribute(Node* node, const char* name, const std::string& text) {
    node->append_attribute(doc_.allocate_attribute(name, Keep(text), 0, text.size()));
  }

  // A text that the parser would take for its end cannot be read back: a NUL
  // of a damaged name becomes U+FFFD. A name is written as its content's
  // check binds it, so that the imported record still matches its content.
  static std::string Utf8(const base::string16& text) { return ContentOwnerText(text); }

  // The document keeps pointers: its texts live in its own pool.
  const char* Keep(const std::string& text) {
    return doc_.allocate_string(text.data(), text.size());
  }

  Document doc_;
};

// Volumes made by imports live until the process ends.
PartitionerInfo* NewImportedVolume() {
  static std::mutex lock;
  static auto* volumes = new std::vector<std::unique_ptr<PartitionerInfo>>();
  std::lock_guard<std::mutex> hold(lock);
  volumes->push_back(std::make_unique<PartitionerInfo>());
  return volumes->back().get();
}

// Why the content of |file|, stored in |dataFile| (opened as |data|, or not
// opened for |openError|) by the scan |record|, cannot be read back; kNone
// when the data file holds it. Reads the content's trailer only: bytes
// altered in place are found by the keyed check when it is read.
ContentError MissingContent(const ScanResultRecord& record, const RecoverFileInfo& file,
                            const FileRecoverUtilBase::DataReader* data,
                            ContentError openError) {
  if (!record.hasScanId || file.recordId == 0)
    return ContentError::kNoIdentity;
  if (file.zipedDataSize <= 0 || file.dataSize != file.zipedDataSize)
    return ContentError::kSizesDisagree;
  if (!data)
    return openError;
  return WithKey(CheckStoredContent(*data, record.scanId, file.fileIndex,
                                    static_cast<uint64_t>(file.zipedDataSize), file.recordId,
                                    ContentCipher::Get()->KeyId()),
                 *ContentCipher::Get());
}

// Whether |error| concerns the whole data file rather than one content.
bool DataFileError(ContentError error) {
  return error == ContentError::kNoDataFile || error == ContentError::kDataFileUnreadable ||
         error == ContentError::kOlderDataFile || error == ContentError::kOtherScan ||
         error == ContentError::kNoIdentity || error == ContentError::kOtherKey ||
         error == ContentError::kKeyNotKept || error == ContentError::kNoRecordCount;
}

// Hands the records over with their volumes and data files. A file whose
// content its data file does not hold (or not for it) is handed over as one
// without content, with the reason; |report| counts them.
void HandOver(std::vector<ScanResultRecord>* records, const ImportedFileCallback& onFile,
              ImportedData* report) {
  // A content is its one record's: records that claim the same one lose it.
  struct ClaimHash {
    size_t operator()(const std::pair<const FileRecoverUtilBase*, uint64_t>& key) const {
      return std::hash<const void*>()(key.first) ^ std::hash<uint64_t>()(key.second);
    }
  };
  std::unordered_map<std::pair<const FileRecoverUtilBase*, uint64_t>, int, ClaimHash> claims;
  std::vector<const FileRecoverUtilBase*> dataFiles;
  for (ScanResultRecord& record : *records) {
    const FileRecoverUtilBase* dataFile = RestoreFileCumstomUtil::GetInstance()->AddImportedFile(
        record.cacheName, record.hasScanId ? &record.scanId : nullptr);
    dataFiles.push_back(dataFile);
    for (const std::unique_ptr<RecoverFileInfo>& file : record.files) {
      if (file->fileIndex != RecoverFileInfo::kNoFileIndex && file->recordId != 0)
        ++claims[{dataFile, file->recordId}];
    }
  }
  for (size_t r = 0; r < records->size(); ++r) {
    ScanResultRecord& record = (*records)[r];
    PartitionerInfo* volume = NewImportedVolume();
    if (record.hasVolume) {
      volume->SetRootPath(record.volumeName);
      volume->SetName(record.volumeName);
    }
    // Every import keeps its own data file; a name that is not one of the
    // program's scan cache names names none.
    const FileRecoverUtilBase* dataFile = dataFiles[r];
    const bool hasData = !dataFile->GetName().empty();
    std::unique_ptr<FileRecoverUtilBase::DataReader> data;
    ContentError openError = ContentError::kNone;
    bool opened = false;
    for (std::unique_ptr<RecoverFileInfo>& file : record.files) {
      file->dataSource = 1;
      file->dataFile = dataFile;
      file->partitionName = volume->GetRootPath();
      if (file->fileIndex != RecoverFileInfo::kNoFileIndex) {
        ContentError why =
            record.hasRecordCount ? ContentError::kNoDataFile : ContentError::kNoRecordCount;
        if (hasData) {
          // Opened once, for the first file that has a content.
          if (!opened) {
            data = dataFile->OpenData(&openError);
            opened = true;
          }
          why = MissingContent(record, *file, data.get(), openError);
          if (why == ContentError::kNone && claims[{dataFile, file->recordId}] > 1)
            why = ContentError::kClaimedTwice;
        }
        if (why != ContentError::kNone) {
          // Listed as a file without content, as a scan lists one. The
          // stored length stays: exported again, the file is still not
          // taken for an empty one.
          file->fileIndex = RecoverFileInfo::kNoFileIndex;
          file->contentError = why;
          if (report) {
            ++report->withoutContent;
            if (DataFileError(why) && report->dataError == ContentError::kNone)
              report->dataError = why;
          }
        }
      }
      if (report)
        ++report->files;
      if (onFile)
        onFile(volume, file.release());
    }
    record.files.clear();
  }
}

}  // namespace

bool WriteScanResultFile(const base::FilePath& path, bool* keyNotSaved) {
  // Its contents could never be read back.
  const ContentCipher* cipher = ContentCipher::Get();
  const bool unsaved = cipher && cipher->HasKey() && !cipher->KeySaved();
  if (keyNotSaved)
    *keyNotSaved = unsaved;
  if (unsaved)
    return false;
  ScanResultStore* store = ScanResultStore::GetInstance();
  const int64_t now = base::Time::Now().ToInternalValue();
  ResultWriter writer;
  for (const auto& [volume, files] : store->GetPartitionFiles()) {
    if (!volume || !files)
      continue;
    // One "Record" per data file, so that every file keeps the cache name and
    // scan of its own contents (a volume's files normally share one).
    std::vector<std::pair<const FileRecoverUtilBase*, std::vector<const RecoverFileInfo*>>>
        groups;
    for (const RecoverFileInfo* file : *files) {
      if (!file)
        continue;
      const FileRecoverUtilBase* data = file->GetDataFile();
      auto group = groups.begin();
      while (group != groups.end() && group->first != data)
        ++group;
      if (group == groups.end())
        group = groups.insert(groups.end(), {data, {}});
      group->second.push_back(file);
    }
    for (const auto& [data, members] : groups)
      writer.AddRecord(volume->GetName(), data, members, now);
  }
  const std::string text = writer.Print();
  if (text.size() > std::numeric_limits<uint32_t>::max())
    return false;
  DatLibWriteRecord record;
  record.wordA = 0;
  record.wordB = 1;
  record.wordC = 1;
  record.wordD = 0;
  record.wordE = 0;
  record.wordF = 0;
  record.payload = text.data();
  record.length = static_cast<uint32_t>(text.size());
  record.key = kScrambleKey;
  return DatLibEncodeFile(path, record);
}

bool ReadScanResultFile(const base::FilePath& path, const ImportedFileCallback& onFile,
                        ImportedData* report) {
  if (report)
    *report = ImportedData();
  // Only a regular file: a FIFO or a device would hold the open or the read.
  struct stat info;
  if (stat(path.value().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  DatLibContent content;
  if (!DatLibDecodeFile(path, &content) || !content.payload())
    return false;
  const char* text = content.payload();
  if (XmlNestingDepth(text) > kMaxXmlNesting)
    return false;
  std::vector<ScanResultRecord> records;
  if (!ReadScanResultRecords(text, std::strlen(text), &records, report))
    return false;
  HandOver(&records, onFile, report);
  return true;
}
