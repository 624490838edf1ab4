#ifndef TESTS_VESTERLY_DUI_RESULT_UI_TEST_UTIL_H_
#define TESTS_VESTERLY_DUI_RESULT_UI_TEST_UTIL_H_

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/base_paths.h"
#include "base/files/file_path.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "base/path_service.h"
#include "dui/CDisplayTreeViewUI.h"
#include "dui/DisplayListUI.h"
#include "dui/KUIMulStatusTree.h"
#include "dui/SearchEdit.h"
#include "tests/uibase/ui_test_window.h"

namespace result_ui_test {

// The program's skin plus the layouts of one test, in a folder that goes
// with the object.
class ResultSkin {
 public:
  ResultSkin() {
    dir_.CreateUniqueTempDir();
    std::filesystem::copy(std::string(TOLVANE_SOURCE_DIR) + "/resource/skin", dir_.GetPath().value(),
                          std::filesystem::copy_options::recursive);
  }
  void Write(const std::string& name, const std::string& xml) {
    base::WriteFile(dir_.GetPath().Append(name), xml);
  }
  std::string path() const { return dir_.GetPath().value(); }

 private:
  base::ScopedTempDir dir_;
};

// A test window that makes the result controls by their layout class names.
class ResultHostWindow : public uibase::test::TestWindow {
 public:
  using TestWindow::TestWindow;
  uibase::CControlUI* CreateControl(const base::string16& cls) override {
    if (cls == u"DisplayList")
      return new ui::DisplayListUI;
    if (cls == u"SearchEdit")
      return new ui::SearchEdit;
    if (cls == u"DisplayTreeViewUI")
      return new ui::CDisplayTreeViewUI;
    return nullptr;
  }
  // Takes the tree notifications received so far (the receiver owns them).
  std::vector<std::unique_ptr<TreeItemNotify>> TakeTreeNotes(std::vector<uibase::UINT>* messages) {
    std::vector<std::unique_ptr<TreeItemNotify>> notes;
    for (const Custom& c : custom) {
      if (c.msg != kTreeItemTickedMessage && c.msg != kTreeItemClickedMessage)
        continue;
      notes.emplace_back(reinterpret_cast<TreeItemNotify*>(c.wparam));
      if (messages)
        messages->push_back(c.msg);
    }
    custom.clear();
    return notes;
  }
};

// Where the tests write their pictures of the controls.
inline std::string ShotPath(const std::string& name) {
  std::filesystem::create_directories(TOLVANE_SHOTS_DIR);
  return std::string(TOLVANE_SHOTS_DIR) + "/" + name;
}

// Loads the resource module from the program folder.
class ProgramFolder {
 public:
  ProgramFolder() : override_(base::DIR_EXE, base::FilePath(TOLVANE_PROGRAM_DIR)) {}

 private:
  base::ScopedPathOverride override_;
};

}  // namespace result_ui_test

#endif  // TESTS_VESTERLY_DUI_RESULT_UI_TEST_UTIL_H_
