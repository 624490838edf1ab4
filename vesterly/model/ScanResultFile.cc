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

  void AddRecord(const base::string16& volumeName, const base::string16& cacheName,
                 const std::vector<const RecoverFileInfo*>& files, int64_t createTime) {
    Node* record = doc_.allocate_node(rapidxml::node_element, "Record");
    AddAttribute(record, "RecordCount", std::to_string(files.size()));
    AddAttribute(record, "CreateTime", std::to_string(createTime));
    AddAttribute(record, "DiskPart", Utf8(volumeName));
    AddAttribute(record, "RecoverDataFile", Utf8(cacheName));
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

// Hands the records over with their volumes and data files; tells through
// |dataReadable| (when given) whether the data files that hold their
// contents can be read.
void HandOver(std::vector<ScanResultRecord>* records, const ImportedFileCallback& onFile,
              bool* dataReadable) {
  for (ScanResultRecord& record : *records) {
    PartitionerInfo* volume = NewImportedVolume();
    if (record.hasVolume) {
      volume->SetRootPath(record.volumeName);
      volume->SetName(record.volumeName);
    }
    // Every import keeps its own data file; a name that is not one of the
    // program's scan cache names names none.
    const FileRecoverUtilBase* dataFile =
        RestoreFileCumstomUtil::GetInstance()->AddImportedFile(record.cacheName);
    const bool hasData = !dataFile->GetName().empty();
    bool stored = false;
    for (const std::unique_ptr<RecoverFileInfo>& file : record.files)
      stored = stored || file->fileIndex != RecoverFileInfo::kNoFileIndex;
    if (hasData && stored && dataReadable && !dataFile->CanRead())
      *dataReadable = false;
    for (std::unique_ptr<RecoverFileInfo>& file : record.files) {
      file->dataSource = 1;
      file->dataFile = dataFile;
      file->partitionName = volume->GetRootPath();
      if (!hasData)
        file->fileIndex = RecoverFileInfo::kNoFileIndex;
      if (onFile)
        onFile(volume, file.release());
    }
    record.files.clear();
  }
}

}  // namespace

bool WriteScanResultFile(const base::FilePath& path) {
  ScanResultStore* store = ScanResultStore::GetInstance();
  const int64_t now = base::Time::Now().ToInternalValue();
  ResultWriter writer;
  for (const auto& [volume, files] : store->GetPartitionFiles()) {
    if (!volume || !files)
      continue;
    // One "Record" per data file, so that every file keeps the cache name of
    // its own contents (a volume's files normally share one).
    std::vector<std::pair<base::string16, std::vector<const RecoverFileInfo*>>> groups;
    for (const RecoverFileInfo* file : *files) {
      if (!file)
        continue;
      const FileRecoverUtilBase* data = file->GetDataFile();
      const base::string16 name = data ? data->GetName() : base::string16();
      auto group = groups.begin();
      while (group != groups.end() && group->first != name)
        ++group;
      if (group == groups.end())
        group = groups.insert(groups.end(), {name, {}});
      group->second.push_back(file);
    }
    for (const auto& [cacheName, members] : groups)
      writer.AddRecord(volume->GetName(), cacheName, members, now);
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
                        bool* dataReadable) {
  if (dataReadable)
    *dataReadable = true;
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
  if (!ReadScanResultRecords(text, std::strlen(text), &records))
    return false;
  HandOver(&records, onFile, dataReadable);
  return true;
}
