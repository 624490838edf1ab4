/*
 * Owns the list of languages and pushes the texts of the current one into windows. A window first
 * binds its controls to text ids; applying then looks up the current language, translates each
 * bound id and hands the result to the window. Loading or switching the language does not touch
 * the windows by itself, so the caller applies the texts afterwards.
 */
#include "common/LanguageManager.h"

#include <algorithm>

#include "base/memory/singleton.h"
#include "common/ILanguageTrans.h"
#include "common/LanguageItem.h"
#include "common/LanguageList.h"
#include "Profile/ProfileService.h"

namespace lang {

LanguageManager* LanguageManager::GetInstance() {
  return base::Singleton<LanguageManager>::get();
}

LanguageManager::LanguageManager() : languages_(nullptr) {}

LanguageManager::~LanguageManager() { delete languages_; }

void LanguageManager::Load() {
  LoadFrom(ProfileService::GetInstance()->GetLanguageFolder());
}

void LanguageManager::LoadFrom(const base::FilePath& languageFolder) {
  delete languages_;
  languages_ = new LanguageList(languageFolder);
  // After a failed index the empty list stays in place: GetLanguages is not null, but no current
  // language is found and applying does nothing.
  if (!languages_->LoadIndex()) return;
  LanguageList* list = languages_;
  list->ForEach([list](LanguageItem* item) { list->LoadLanguageFile(item); });
}

void LanguageManager::Clear() {
  if (languages_) languages_->Clear();
  delete languages_;
  languages_ = nullptr;
  windows_.clear();
}

void LanguageManager::AddWindow(ILanguageTrans* window) {
  windows_.push_back(window);
}

void LanguageManager::RemoveWindow(ILanguageTrans* window) {
  auto it = std::find(windows_.begin(), windows_.end(), window);
  if (it != windows_.end()) windows_.erase(it);
}

bool LanguageManager::BindControlText(ILanguageTrans* window,
                                      const base::string16& controlName,
                                      const base::string16& textId) {
  bindings_[window].emplace(controlName, textId);
  return true;
}

void LanguageManager::ApplyBindings(ILanguageTrans* window,
                                    const LanguageItem* item) {
  auto found = bindings_.find(window);
  if (found == bindings_.end()) return;
  for (const auto& binding : found->second)
    window->SetControlText(binding.first, item->Translate(binding.second));
}

void LanguageManager::ApplyToWindow(ILanguageTrans* window) {
  // The window need not be registered with AddWindow; its bindings alone decide what is set.
  if (!window || !languages_) return;
  const LanguageItem* item = languages_->GetCurrent();
  if (!item) return;
  ApplyBindings(window, item);
}

void LanguageManager::ApplyToAll() {
  if (windows_.empty() || !languages_) return;
  const LanguageItem* item = languages_->GetCurrent();
  if (!item) return;
  // The vector is walked in place, so SetControlText must not add or remove windows, which would
  // invalidate the iteration.
  for (ILanguageTrans* window : windows_) {
    if (window) ApplyBindings(window, item);
  }
}

}  // namespace lang

