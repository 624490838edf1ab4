/*
 * Loads languages in two steps: LoadIndex makes one item for each index entry, without texts, and
 * LoadLanguageFile later fills an item from the file it names. Both parse through ParseFile and
 * copy what they need before the XML buffer goes away. The list owns its items, so pointers it
 * hands out end with Clear or the list itself.
 */
#include "common/LanguageList.h"

#include <string>

#include <rapidxml/rapidxml.hpp>

#include "base/files/file_util.h"
#include "base/strings/string_number_conversions.h"
#include "common/LanguageItem.h"
#include "common/string_encoding.h"
#include "common/xml_nesting.h"

namespace lang {

namespace {

using XmlNode = rapidxml::xml_node<char>;

// Reads and parses a whole XML file into |text| (which the document points
// into). False when the file is missing, unreadable, not well-formed or
// nested too deeply.
bool ParseFile(const base::FilePath& path, std::string* text,
               rapidxml::xml_document<char>* document) {
  if (!base::PathExists(path) || !base::ReadFileToString(path, text))
    return false;
  // rapidxml needs a 0-terminated buffer, which it changes while parsing.
  text->push_back('\0');
  // Measured before parsing, because rapidxml descends by recursion and deep nesting could exhaust
  // the stack.
  if (XmlNestingDepth(text->data()) > kMaxXmlNesting) return false;
  try {
    document->parse<0>(text->data());
  } catch (...) {
    // Drops the nodes built before the error, so a caller does not see half a tree.
    document->clear();
    return false;
  }
  return true;
}

// |node| and its following sibling elements, whatever their names.
template <typename Visit>
void ForEachElementFrom(XmlNode* node, Visit visit) {
  for (; node; node = node->next_sibling()) {
    if (node->type() == rapidxml::node_element) visit(node);
  }
}

base::string16 Text(const char* utf8) { return Utf8ToWide(utf8); }

// Surrounding blanks are cut first: in " 12 " the first and last other characters are at 1 and 2,
// so substr(1, 2) gives "12". Text without a leading number gives 0.
int32_t DecimalValue(const char* text) {
  std::string value(text);
  size_t first = value.find_first_not_of(" \t\r\n");
  size_t last = value.find_last_not_of(" \t\r\n");
  value = first == std::string::npos ? std::string()
                                     : value.substr(first, last - first + 1);
  int number = 0;
  base::StringToInt(value, &number);  // the leading number when not all of it is one
  return number;
}

}  // namespace

// -1 stands for no language chosen.
LanguageList::LanguageList(const base::FilePath& languageFolder)
    : currentLangId_(-1), languageFolder_(languageFolder) {}

LanguageList::~LanguageList() { Clear(); }

bool LanguageList::LoadIndex() {
  // Declared before the document, and so destroyed after the nodes that point into it.
  std::string text;
  rapidxml::xml_document<char> document;
  if (languageFolder_.empty() ||
      !ParseFile(languageFolder_.Append(std::string_view("languager.xml")), &text,
                 &document))
    return false;
  XmlNode* root = document.first_node("Languager");
  XmlNode* first = root ? root->first_node("Item") : nullptr;
  ForEachElementFrom(first, [this](XmlNode* element) {
    // A missing child element leaves its field at the default: an empty text, or 0 for the id.
    LanguageItem* item = new LanguageItem();
    if (XmlNode* node = element->first_node("Discription"))
      item->SetDiscription(Text(node->value()));
    if (XmlNode* node = element->first_node("Display"))
      item->SetDisplay(Text(node->value()));
    if (XmlNode* node = element->first_node("File"))
      item->SetFile(Text(node->value()));
    if (XmlNode* node = element->first_node("LangId"))
      item->SetLangId(DecimalValue(node->value()));
    items_.push_back(item);
  });
  // A well-formed index without entries also succeeds. New items join those already held, so a
  // reload needs Clear first.
  return true;
}

void LanguageList::LoadLanguageFile(LanguageItem* item) {
  if (!item || item->GetFile().empty() || languageFolder_.empty()) return;
  std::string text;
  rapidxml::xml_document<char> document;
  // A file that cannot be parsed leaves the item's texts as they were, and the caller is not told.
  if (!ParseFile(languageFolder_.Append(base::FilePath::FromUTF16(item->GetFile())),
                 &text, &document))
    return;
  XmlNode* root = document.first_node("Languager");
  XmlNode* first = root ? root->first_node("Translation") : nullptr;
  ForEachElementFrom(first, [item](XmlNode* element) {
    rapidxml::xml_attribute<char>* id = element->first_attribute("id");
    // Elements without an id share the empty id, of which the first text stays.
    item->AddTranslation(id ? Text(id->value()) : base::string16(),
                         Text(element->value()));
  });
}

void LanguageList::Clear() {
  for (LanguageItem* item : items_) delete item;
  items_.clear();
}

// With duplicate ids, the entry that comes first in the index wins.
LanguageItem* LanguageList::FindById(int32_t id) const {
  for (LanguageItem* item : items_) {
    if (item->GetLangId() == id) return item;
  }
  return nullptr;
}

// Also null when the chosen id has no item, for instance before the index is loaded.
LanguageItem* LanguageList::GetCurrent() const {
  return currentLangId_ == -1 ? nullptr : FindById(currentLangId_);
}

// |visit| must not call Clear or LoadIndex, which would change the list while it is being walked.
void LanguageList::ForEach(const std::function<void(LanguageItem*)>& visit) const {
  for (LanguageItem* item : items_) visit(item);
}

}  // namespace lang
