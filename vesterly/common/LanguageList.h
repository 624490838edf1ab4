#ifndef COMMON_LANGUAGELIST_H_
#define COMMON_LANGUAGELIST_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <vector>

#include "base/files/file_path.h"

namespace lang {

class LanguageItem;

// The languages of "languager.xml" in the language folder, in file order.
class LanguageList {
 public:
  explicit LanguageList(const base::FilePath& languageFolder);
  ~LanguageList();
  LanguageList(const LanguageList&) = delete;
  LanguageList& operator=(const LanguageList&) = delete;

  // Reads "languager.xml": false when it is missing, unreadable, not
  // well-formed or nested deeper than kMaxXmlNesting (nothing is added then).
  bool LoadIndex();
  // Reads the item's translation file; a missing or broken file adds nothing.
  void LoadLanguageFile(LanguageItem* item);
  // Deletes every item.
  void Clear();

  // The first item with that id, or null.
  LanguageItem* FindById(int32_t id) const;
  // The first item whose id is the current one, or null.
  LanguageItem* GetCurrent() const;
  size_t GetCount() const { return items_.size(); }
  void ForEach(const std::function<void(LanguageItem*)>& visit) const;

  int32_t GetCurrentLangId() const { return currentLangId_; }
  void SetCurrentLangId(int32_t id) { currentLangId_ = id; }

 private:
  std::vector<LanguageItem*> items_;
  int32_t currentLangId_;
  base::FilePath languageFolder_;
};

}  // namespace lang

#endif  // COMMON_LANGUAGELIST_H_
