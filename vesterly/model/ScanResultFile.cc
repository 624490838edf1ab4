#include "model/ScanResultFile.h"

#include <errno.h>
#include <stdlib.h>

#include <cstdint>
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
  // of a damaged name becomes U+FFFD.
  static std::string Utf8(const base::string16& text) {
    std::string utf8 = base::UTF16ToUTF8(text);
    for (size_t at = utf8.find('\0'); at != std::string::npos; at = utf8.find('\0', at))
      utf8.replace(at, 1, "\xEF\xBF\xBD");
    return utf8;
  }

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

std::string_view NameOf(const rapidxml::xml_base<char>& node) {
  return std::string_view(node.name(), node.name_size());
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

base::string16 TextOf(const rapidxml::xml_base<char>& node) {
  return base::UTF8ToUTF16(std::string_view(node.value(), node.value_size()));
}

// The decimal number at the start of |field|'s text as the C library reads
// it; false without a field, without digits, or beyond 64 bits.
bool NumberOf(const Node* field, int64_t* out) {
  if (!field)
    return false;
  const char* text = field->value();
  char* end = nullptr;
  errno = 0;
  const long long value = strtoll(text, &end, 10);
  if (end == text || errno == ERANGE)
    return false;
  *out = value;
  return true;
}

// Each field from the first child element of its exact name; a value that is
// missing or out of its range leaves the field as the constructor set it.
void ReadFields(const Node& item, RecoverFileInfo* file) {
  auto field = [&item](const char* name) { return item.first_node(name); };
  int64_t value = 0;

  // -1, or an offset behind the data file's header.
  if (NumberOf(field("fileIndex"), &value) &&
      value >= static_cast<int64_t>(FileRecoverUtilBase::kHeaderSize))
    file->fileIndex = value;

  constexpr uint64_t kMaxMicroseconds = std::numeric_limits<uint64_t>::max() / 10;
  const std::pair<const char*, uint64_t*> times[] = {
      {"creationTime", &file->creationTime},
      {"changeTime", &file->changeTime},
      {"lastWriteTime", &file->lastWriteTime},
      {"lastAccessTime", &file->lastAccessTime},
  };
  for (const auto& [name, time] : times) {
    if (!NumberOf(field(name), &value) || value < 0)
      continue;
    if (value == std::numeric_limits<int64_t>::max())
      *time = std::numeric_limits<uint64_t>::max();
    else if (static_cast<uint64_t>(value) <= kMaxMicroseconds)
      *time = static_cast<uint64_t>(value) * 10;
  }

  if (NumberOf(field("allocatedSize"), &value) && value >= 0)
    file->allocatedSize = value;
  if (NumberOf(field("dataSize"), &value) && value >= 0)
    file->dataSize = value;
  if (NumberOf(field("fileAttributes"), &value) && value >= 0 &&
      value <= std::numeric_limits<uint32_t>::max())
    file->fileAttributes = static_cast<uint32_t>(value);

  // Kept as their low 32 bits, written signed: a negative number stands for
  // the value with the top bit set; a folder number of all ones is none (-1).
  constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
  constexpr int64_t kHigh = std::numeric_limits<uint32_t>::max();
  if (NumberOf(field("zipedDataSize"), &value) && value >= kLow && value <= kHigh)
    file->zipedDataSize = value < 0 ? value + (int64_t{1} << 32) : value;
  if (NumberOf(field("curDirectoryFileReferenceNumber"), &value) && value >= kLow &&
      value <= kHigh) {
    const int64_t low = value < 0 ? value + (int64_t{1} << 32) : value;
    file->curDirectoryFileReferenceNumber = low == kHigh ? -1 : low;
  }

  const std::pair<const char*, base::string16*> texts[] = {
      {"fileName", &file->fileName},
      {"fileFullPath", &file->fileFullPath},
      {"fileExt", &file->fileExt},
  };
  for (const auto& [name, text] : texts) {
    if (const Node* node = field(name))
      *text = TextOf(*node);
  }
}

void ImportRecord(const Node& record, const ImportedFileCallback& onFile) {
  PartitionerInfo* volume = NewImportedVolume();
  // The attributes count from the first one named exactly "RecordCount" on.
  base::string16 cacheName;
  for (const rapidxml::xml_attribute<char>* attribute = record.first_attribute("RecordCount");
       attribute; attribute = attribute->next_attribute()) {
    const std::string_view name = NameOf(*attribute);
    if (EqualsNoCase(name, "DiskPart")) {
      const base::string16 text = TextOf(*attribute);
      volume->SetRootPath(text);
      volume->SetName(text);
    } else if (EqualsNoCase(name, "RecoverDataFile")) {
      cacheName = TextOf(*attribute);
    }
  }
  // Every import keeps its own data file; a name that is not one of the
  // program's scan cache names names none.
  const FileRecoverUtilBase* dataFile =
      RestoreFileCumstomUtil::GetInstance()->AddImportedFile(cacheName);
  const bool hasData = !dataFile->GetName().empty();

  for (const Node* item = record.first_node("RecordItem"); item; item = item->next_sibling()) {
    if (item->type() != rapidxml::node_element)
      continue;
    auto file = std::make_unique<RecoverFileInfo>();
    ReadFields(*item, file.get());
    file->dataSource = 1;
    file->dataFile = dataFile;
    file->partitionName = volume->GetRootPath();
    if (!hasData)
      file->fileIndex = RecoverFileInfo::kNoFileIndex;
    if (onFile)
      onFile(volume, file.release());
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

bool ReadScanResultFile(const base::FilePath& path, const ImportedFileCallback& onFile) {
  if (!base::PathExists(path))
    return false;
  DatLibContent content;
  if (!DatLibDecodeFile(path, &content) || !content.payload())
    return false;
  char* text = content.payload();
  if (XmlNestingDepth(text) > kMaxXmlNesting)
    return false;
  // The whole document is parsed before any record is made.
  Document doc;
  try {
    doc.parse<rapidxml::parse_default>(text);
  } catch (const std::exception&) {
    return false;
  }
  for (const Node* record = doc.first_node("Record"); record; record = record->next_sibling()) {
    if (record->type() == rapidxml::node_element)
      ImportRecord(*record, onFile);
  }
  return true;
}
