/*
 * Maps file extensions to categories such as image or video, using a table read from a decoded XML
 * data file. LoadFrom decodes the file into content_ and hands it to Parse, which passes the text
 * to ParseXml to fill extensions_. The lookups all go through GetCategory, so until a load
 * succeeds they find no category for an extension.
 */
#include "model/FileExtensionManager.h"

#include <cstring>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "base/memory/singleton.h"
#include "common/DatLibFile.h"
#include "common/xml_nesting.h"

namespace {

struct CategoryElement {
  const char* name;
  int32_t category;
};

// The order breaks ties: an extension listed twice keeps its first category.
constexpr CategoryElement kCategoryOrder[] = {
    {"Image", kFileCategoryImage},       {"Video", kFileCategoryVideo},
    {"Audio", kFileCategoryAudio},       {"Archiver", kFileCategoryArchive},
    {"Document", kFileCategoryDocument},
};

base::string16 WidenBytes(const char* text, size_t length) {
  base::string16 wide;
  wide.reserve(length);
  // Each byte becomes one character; going through unsigned char keeps 0xE9 as 0x00E9 where a
  // signed char would give 0xFFE9.
  for (size_t i = 0; i < length; ++i)
    wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
  return wide;
}

}  // namespace

// static
FileExtensionManager* FileExtensionManager::GetInstance() {
  return base::Singleton<FileExtensionManager>::get();
}

FileExtensionManager::FileExtensionManager() = default;
FileExtensionManager::~FileExtensionManager() = default;

base::string16 FileExtensionManager::GetFileName() {
  return u"data/Extension.dat";
}

bool FileExtensionManager::Parse() {
  if (!loaded_ || !content_.payload() || content_.length() == 0)
    return false;
  return ParseXml(content_.payload(), content_.length());
}

bool FileExtensionManager::LoadFrom(const base::FilePath& path) {
  // A failed decode returns before ParseXml runs, so extensions_ keeps what an earlier load put
  // there.
  loaded_ = DatLibDecodeFile(path, &content_) && content_.payload() != nullptr;
  if (!loaded_)
    return false;
  return Parse();
}

bool FileExtensionManager::ParseXml(const char* text, size_t length) {
  // Cleared before any check, so a failure further down leaves an empty table, not the old one.
  extensions_.clear();
  if (!text || length == 0)
    return false;
  // The parser works in place and needs a 0 at the end.
  std::vector<char> buffer(text, text + length);
  buffer.push_back('\0');
  // rapidxml descends into nested elements by recursion, so the depth is checked first to keep
  // deep input from exhausting the stack.
  if (XmlNestingDepth(buffer.data()) > kMaxXmlNesting)
    return false;
  // The nodes point into the buffer, which must outlive them and stay unchanged; WidenBytes copies
  // the values out.
  rapidxml::xml_document<char> doc;
  try {
    doc.parse<rapidxml::parse_default>(buffer.data());
  } catch (const rapidxml::parse_error&) {
    return false;
  }
  const rapidxml::xml_node<char>* format = doc.first_node("Format");
  if (!format)
    return false;

  for (const CategoryElement& element : kCategoryOrder) {
    // Only the first group of each name is read, and a missing one is skipped: a Format without
    // groups still succeeds, with an empty table.
    const rapidxml::xml_node<char>* group = format->first_node(element.name);
    if (!group)
      continue;
    for (const rapidxml::xml_node<char>* ext = group->first_node("Ext"); ext;
         ext = ext->next_sibling("Ext")) {
      extensions_.emplace(WidenBytes(ext->value(), ext->value_size()),
                          element.category);
    }
  }
  return true;
}

int FileExtensionManager::GetCategory(const base::string16& ext) const {
  if (ext.empty())
    return kFileCategoryNone;
  base::string16 lower = ext;
  // Only A to Z are folded, so "JPG" is looked up as "jpg" while other characters must match
  // exactly.
  for (char16_t& c : lower) {
    if (c >= u'A' && c <= u'Z')
      c = static_cast<char16_t>(c - u'A' + u'a');
  }
  auto it = extensions_.find(lower);
  return it == extensions_.end() ? kFileCategoryNone : it->second;
}

int FileExtensionManager::GetDisplayCategory(const base::string16& ext) const {
  int category = GetCategory(ext);
  return category == kFileCategoryNone ? kFileCategoryOther : category;
}

bool FileExtensionManager::IsOtherExtension(const base::string16& ext) const {
  int category = GetCategory(ext);
  // This relies on the numeric order of the category constants: renumbering them changes which
  // extensions count as other.
  return category < kFileCategoryImage || category > kFileCategoryArchive;
}

bool FileExtensionManager::IsImage(const base::string16& ext) const {
  return GetCategory(ext) == kFileCategoryImage;
}

bool FileExtensionManager::IsAudio(const base::string16& ext) const {
  return GetCategory(ext) == kFileCategoryAudio;
}

bool FileExtensionManager::IsDocument(const base::string16& ext) const {
  return GetCategory(ext) == kFileCategoryDocument;
}

bool FileExtensionManager::IsVideo(const base::string16& ext) const {
  return GetCategory(ext) == kFileCategoryVideo;
}

bool FileExtensionManager::IsArchive(const base::string16& ext) const {
  return GetCategory(ext) == kFileCategoryArchive;
}
