/*
 * Keeps texts in a map by id; a missing id and an empty text look the same to the caller.
 */
#include "common/LanguageItem.h"

namespace lang {

LanguageItem::LanguageItem() : langId_(0) {}

LanguageItem::~LanguageItem() = default;

base::string16 LanguageItem::Translate(const base::string16& id) const {
  auto it = translations_.find(id);
  return it == translations_.end() ? base::string16() : it->second;
}

void LanguageItem::AddTranslation(const base::string16& id,
                                  const base::string16& text) {
  // emplace leaves an existing entry alone, where assigning through [] would replace it.
  translations_.emplace(id, text);
}

}  // namespace lang
