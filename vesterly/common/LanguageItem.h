#ifndef COMMON_LANGUAGEITEM_H_
#define COMMON_LANGUAGEITEM_H_

#include <stdint.h>

#include <map>

#include "base/strings/string16.h"

namespace lang {

// One user-interface language and its texts by id.
class LanguageItem {
 public:
  LanguageItem();
  ~LanguageItem();
  LanguageItem(const LanguageItem&) = delete;
  LanguageItem& operator=(const LanguageItem&) = delete;

  const base::string16& GetDiscription() const { return discription_; }
  void SetDiscription(const base::string16& text) { discription_ = text; }
  const base::string16& GetDisplay() const { return display_; }
  void SetDisplay(const base::string16& text) { display_ = text; }
  int32_t GetLangId() const { return langId_; }
  void SetLangId(int32_t id) { langId_ = id; }
  const base::string16& GetFile() const { return file_; }
  void SetFile(const base::string16& file) { file_ = file; }

  // The text of |id|, or an empty text.
  base::string16 Translate(const base::string16& id) const;
  // An id already present keeps its first text.
  void AddTranslation(const base::string16& id, const base::string16& text);
  size_t GetTranslationCount() const { return translations_.size(); }

 private:
  base::string16 discription_;
  base::string16 display_;
  int32_t langId_;
  base::string16 file_;
  std::map<base::string16, base::string16> translations_;
};

}  // namespace lang

#endif  // COMMON_LANGUAGEITEM_H_
