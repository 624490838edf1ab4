#include "model/ScanResultReader.h"

#include <errno.h>
#include <stdlib.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "base/strings/utf_string_conversions.h"
#include "common/xml_tag_reader.h"
#include "model/FileRecoverUtilBase.h"
#include "model/RecoverFileInfo.h"

namespace {

using Document = rapidxml::xml_document<char>;
using Node = rapidxml::xml_node<char>;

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

  // The record's identity, 1 or more.
  if (const Node* id = field("recordId")) {
    const char* text = id->value();
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = strtoull(text, &end, 10);
    if (end != text && *end == '\0' && errno != ERANGE && text[0] >= '0' && text[0] <= '9')
      file->recordId = number;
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

// Reads the volume and data file name from a "Record" element; false for a
// volume name longer than kMaxResultVolumeName.
bool ReadRecordAttributes(const Node& record, ScanResultRecord* pending) {
  // The attributes count from the first one named exactly "RecordCount" on.
  pending->hasRecordCount = record.first_attribute("RecordCount") != nullptr;
  for (const rapidxml::xml_attribute<char>* attribute = record.first_attribute("RecordCount");
       attribute; attribute = attribute->next_attribute()) {
    const std::string_view name = NameOf(*attribute);
    if (EqualsNoCase(name, "DiskPart")) {
      pending->hasVolume = true;
      pending->volumeName = TextOf(*attribute);
      if (pending->volumeName.size() > kMaxResultVolumeName)
        return false;
    } else if (EqualsNoCase(name, "RecoverDataFile")) {
      pending->cacheName = TextOf(*attribute);
    } else if (EqualsNoCase(name, "ScanId")) {
      pending->hasScanId = ParseScanId(
          std::string_view(attribute->value(), attribute->value_size()), &pending->scanId);
    }
  }
  return true;
}

// Reads the document one element at a time: only the files worth keeping
// are held (a tree of the whole document would cost far more than its
// records), and records without such files are not kept. They are handed
// over only once all of the document has been read.
class RecordsReader {
 public:
  RecordsReader(const char* text, size_t length, ImportedData* notes)
      : text_(text), length_(length), notes_(notes) {}

  // False when the document cannot be parsed.
  bool Read(std::vector<ScanResultRecord>* records) {
    records_ = records;
    XmlTagReader reader(text_, length_);
    int depth = 0;
    size_t elementBegin = 0;  // of the open element of depth 0 or 1
    XmlTag tag;
    while (reader.Next(&tag)) {
      if (depth == 0 && reader.textBefore())
        return false;  // text outside the elements
      if (tag.kind == XmlTag::kEnd) {
        if (--depth < 0)
          return false;
        if (depth == 1 && !ChildOfTopElement(elementBegin, tag.end))
          return false;
        if (depth == 0)
          EndTopElement();
        continue;
      }
      if (depth <= 1)
        elementBegin = tag.begin;
      if (depth == 0) {
        if (!TopElement(tag))
          return false;
        if (tag.kind == XmlTag::kEmpty)
          EndTopElement();
      } else if (depth == 1 && tag.kind == XmlTag::kEmpty) {
        if (!EmptyChildOfTopElement(tag.begin, tag.end))
          return false;
      }
      if (tag.kind == XmlTag::kStart)
        ++depth;
    }
    return !reader.failed() && !reader.textBefore() && depth == 0;
  }

 private:
  // Parses [begin, end) of the text (a copy, parsed in place); its element,
  // or null when it holds none or cannot be parsed.
  const Node* Parse(const char* text, size_t length) {
    buffer_.assign(text, text + length);
    buffer_.push_back('\0');
    doc_->clear();
    try {
      doc_->parse<rapidxml::parse_default>(buffer_.data());
    } catch (const std::exception&) {
      return nullptr;
    }
    const Node* node = doc_->first_node();
    while (node && node->type() != rapidxml::node_element)
      node = node->next_sibling();
    return node;
  }

  // The first "Record" and every element after it are records.
  bool TopElement(const XmlTag& tag) {
    // The tag alone, as an empty element, for its name and attributes.
    std::string alone(text_ + tag.begin, tag.end - tag.begin);
    if (tag.kind == XmlTag::kStart)
      alone.insert(alone.size() - 1, "/");
    const Node* element = Parse(alone.data(), alone.size());
    if (!element)
      return false;
    inRecord_ = seenRecord_ = seenRecord_ || NameOf(*element) == "Record";
    seenItem_ = false;
    if (inRecord_) {
      records_->emplace_back();
      if (!ReadRecordAttributes(*element, &records_->back())) {
        notes_->volumeNameTooLong = true;
        return false;
      }
    }
    return true;
  }

  void EndTopElement() {
    if (inRecord_ && records_->back().files.empty())
      records_->pop_back();
    inRecord_ = false;
  }

  // An empty element holds no file name. One without attributes ("<a/>",
  // the form of a file with no fields) needs no parse.
  bool EmptyChildOfTopElement(size_t begin, size_t end) {
    const char* tag = text_ + begin;
    size_t nameEnd = 1;
    auto plain = [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
             c == '_';
    };
    while (nameEnd < end - begin && plain(tag[nameEnd]))
      ++nameEnd;
    size_t at = nameEnd;
    while (at < end - begin && (tag[at] == ' ' || tag[at] == '\t' || tag[at] == '\r' ||
                                tag[at] == '\n'))
      ++at;
    if (nameEnd == 1 || at + 2 != end - begin)
      return ChildOfTopElement(begin, end);
    if (inRecord_) {
      seenItem_ = seenItem_ || std::string_view(tag + 1, nameEnd - 1) == "RecordItem";
      if (seenItem_)
        ++notes_->unnamed;
    }
    return true;
  }

  // In a record, the first "RecordItem" and every element after it are
  // files; a file without a name can be neither shown nor restored: it is
  // counted, not kept.
  bool ChildOfTopElement(size_t begin, size_t end) {
    const Node* item = Parse(text_ + begin, end - begin);
    if (!item)
      return false;
    if (!inRecord_)
      return true;
    seenItem_ = seenItem_ || NameOf(*item) == "RecordItem";
    if (!seenItem_)
      return true;
    auto file = std::make_unique<RecoverFileInfo>();
    ReadFields(*item, file.get());
    if (file->fileName.empty())
      ++notes_->unnamed;
    else
      records_->back().files.push_back(std::move(file));
    return true;
  }

  const char* text_;
  size_t length_;
  ImportedData* notes_;
  std::vector<ScanResultRecord>* records_ = nullptr;
  std::unique_ptr<Document> doc_ = std::make_unique<Document>();
  std::vector<char> buffer_;
  bool seenRecord_ = false;
  bool inRecord_ = false;
  bool seenItem_ = false;
};

}  // namespace

std::string ScanIdText(const FileRecoverUtilBase::ScanId& id) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : id) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

bool ParseScanId(std::string_view text, FileRecoverUtilBase::ScanId* id) {
  if (text.size() != 2 * id->size())
    return false;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9')
      return c - '0';
    if (c >= 'a' && c <= 'f')
      return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
      return c - 'A' + 10;
    return -1;
  };
  FileRecoverUtilBase::ScanId parsed;
  for (size_t i = 0; i < parsed.size(); ++i) {
    const int high = digit(text[2 * i]);
    const int low = digit(text[2 * i + 1]);
    if (high < 0 || low < 0)
      return false;
    parsed[i] = static_cast<uint8_t>(high << 4 | low);
  }
  *id = parsed;
  return true;
}

bool ReadScanResultRecords(const char* text, size_t length,
                           std::vector<ScanResultRecord>* records, ImportedData* notes) {
  ImportedData unused;
  return text && records && RecordsReader(text, length, notes ? notes : &unused).Read(records);
}
