#ifndef UIBASE_FILE_BROWSER_WINDOW_H_
#define UIBASE_FILE_BROWSER_WINDOW_H_

#include <vector>

#include "base/files/file_path.h"
#include "uibase/window_impl_base.h"

namespace uibase {

class CEditUI;
class CListUI;

// One file type of a file dialog: "Text (*.txt)" with the patterns
// "*.txt;*.text" (matched without regard to case; "*" or "*.*" is every file).
struct FileFilter {
  base::string16 description;
  base::string16 pattern;
};

// The modal window shared by the open and save dialogs and the folder
// browser ("FileDialog.xml"): the folder's address, its sub-folders (and, in
// the file dialogs, its files of the chosen type), a name field, and the
// buttons. Double-clicking a folder enters it; "btnUp" goes to the parent.
class CFileBrowserWnd : public WindowImplBase {
 public:
  enum class Mode { kOpen, kSave, kFolder };

  struct Options {
    base::string16 title;
    std::vector<FileFilter> filters;
    int filterIndex = 1;                // 1-based
    base::string16 defaultExtension;    // added to a saved name without one
    base::FilePath folder;              // where to start; empty: home
    base::string16 fileName;            // name field at the start
  };

  CFileBrowserWnd(Mode mode, Options options);
  ~CFileBrowserWnd() override;

  // Runs the window modally over |owner|; true with |chosen| set on OK.
  bool Run(HWND owner, base::FilePath* chosen);

  // True when |name| matches one of the ';'-separated |patterns|.
  static bool MatchesFilter(const base::string16& name, const base::string16& patterns);

 protected:
  const char16_t* GetWindowClassName() const override { return u"FileBrowserWnd"; }
  base::string16 GetSkinFile() override { return u"FileDialog.xml"; }
  void OnFinalMessage(HWND) override {}
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;

 private:
  struct Entry {
    base::string16 name;
    bool folder;
  };

  void Browse(const base::FilePath& folder);
  void Accept();
  // The chosen path is final: close with it.
  void Finish(const base::FilePath& path);
  void AskReplace(const base::FilePath& path);
  void ShowError(const base::string16& text);
  const Entry* SelectedEntry() const;
  base::string16 CurrentFilter() const;

  Mode mode_;
  Options options_;
  base::FilePath folder_;
  std::vector<Entry> entries_;
  base::FilePath pending_;  // the file whose replacement is being asked
  base::FilePath chosen_;
  CListUI* list_ = nullptr;
  CEditUI* folderEdit_ = nullptr;
  CEditUI* nameEdit_ = nullptr;
};

}  // namespace uibase

#endif  // UIBASE_FILE_BROWSER_WINDOW_H_
