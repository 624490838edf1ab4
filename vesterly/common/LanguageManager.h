#ifndef COMMON_LANGUAGEMANAGER_H_
#define COMMON_LANGUAGEMANAGER_H_

#include <map>
#include <vector>

#include "base/files/file_path.h"
#include "base/strings/string16.h"

namespace base {
template <typename T>
struct DefaultSingletonTraits;
}

namespace lang {

class ILanguageTrans;
class LanguageItem;
class LanguageList;

// The languages of the program and the registry of open windows. User-interface
// thread only.
class LanguageManager {
 public:
  static LanguageManager* GetInstance();

  // Loads the list and the translation files from the settings' language folder.
  void Load();
  // The same from |languageFolder|.
  void LoadFrom(const base::FilePath& languageFolder);
  // Deletes the languages and forgets the windows (bindings stay).
  void Clear();

  void AddWindow(ILanguageTrans* window);
  // Removes the first entry equal to |window|.
  void RemoveWindow(ILanguageTrans* window);

  // Records that |controlName| of |window| shows the text |textId|; a control
  // that has a binding keeps its first one. Always true.
  bool BindControlText(ILanguageTrans* window, const base::string16& controlName,
                       const base::string16& textId);

  // Sets the bound texts of the current language on one or on every window.
  void ApplyToWindow(ILanguageTrans* window);
  void ApplyToAll();

  // Null before Load and after Clear.
  LanguageList* GetLanguages() const { return languages_; }
  size_t GetWindowCount() const { return windows_.size(); }

 private:
  friend struct base::DefaultSingletonTraits<LanguageManager>;
  LanguageManager();
  ~LanguageManager();

  void ApplyBindings(ILanguageTrans* window, const LanguageItem* item);

  LanguageList* languages_;
  std::vector<ILanguageTrans*> windows_;
  std::map<ILanguageTrans*, std::map<base::string16, base::string16>> bindings_;
};

}  // namespace lang

#endif  // COMMON_LANGUAGEMANAGER_H_
