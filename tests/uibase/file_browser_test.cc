// The library's open and save dialogs and folder browser on a folder tree.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "base/message_loop/message_loop.h"
#include "tests/uibase/ui_test_window.h"
#include "uibase/folder_browser.h"
#include "uibase/list.h"
#include "uibase/open_file_dialog.h"
#include "uibase/paint_manager.h"
#include "uibase/save_file_dialog.h"

namespace uibase {
namespace {

using test::UiDriver;

// Runs |act| on the dialog that is open once the loop runs.
void ActOnActiveWindow(std::function<void(UiDriver&)> act) {
  // The open, save and folder calls return only when their dialog closes, so the act is posted
  // beforehand and runs in the loop of the dialog. |act| itself is copied into the task, but what
  // it captures by reference must live until the dialog call has returned.
  base::MessageLoop::current()->PostTask([act] {
    CPaintManagerUI* manager = CPaintManagerUI::FromWindow(GetActiveWindow());
    // A failed assertion leaves just this task, and |act| is then not run.
    ASSERT_NE(manager, nullptr);
    UiDriver driver(manager);
    act(driver);
  });
}

// The rows' names of "listFiles", in order.
std::vector<base::string16> RowNames(UiDriver& d) {
  std::vector<base::string16> names;
  auto* list = d.FindAs<CListUI>(u"listFiles", u"List");
  for (int i = 0; i < list->GetCount(); ++i) {
    auto* row = static_cast<CContainerUI*>(list->GetItemAt(i));
    // The second item of a row holds the name.
    names.push_back(row->GetItemAt(1)->GetText());
  }
  return names;
}

// The index of the first row with exactly this name, or -1; it fits GetItemAt because RowNames
// keeps the list's order.
int RowOf(UiDriver& d, const base::string16& name) {
  const std::vector<base::string16> names = RowNames(d);
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name)
      return static_cast<int>(i);
  return -1;
}

void DoubleClickRow(UiDriver& d, const base::string16& name) {
  auto* list = d.FindAs<CListUI>(u"listFiles", u"List");
  // Looked up anew at each call, since entering a folder refills the list and old indexes no
  // longer hold.
  const int row = RowOf(d, name);
  // ASSERT returns from this helper only; the act that called it goes on.
  ASSERT_GE(row, 0) << base::UTF16ToUTF8(name);
  d.DoubleClickAt(UiDriver::CenterOf(list->GetItemAt(row)));
}

void ClickRow(UiDriver& d, const base::string16& name) {
  auto* list = d.FindAs<CListUI>(u"listFiles", u"List");
  const int row = RowOf(d, name);
  ASSERT_GE(row, 0) << base::UTF16ToUTF8(name);
  d.ClickAt(UiDriver::CenterOf(list->GetItemAt(row)));
}

void SetName(UiDriver& d, const base::string16& text) {
  // Sets the text directly, without key presses, so it replaces whatever a click on a row had put
  // there.
  d.Find(u"editName")->SetText(text);
}

class FileBrowserTest : public ::testing::Test {
 protected:
  // Uses the program's own skin from the source tree, because the dialogs need their real layouts.
  FileBrowserTest() : env_(std::string(TOLVANE_SOURCE_DIR) + "/resource/skin") {}
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    // A_folder comes before A_folder/inner, and the folders before the files, as each step needs
    // its parent to exist. The dot names are there to show that hidden entries stay out of the
    // lists.
    for (const char* folder : {"b_folder", "A_folder", "A_folder/inner", ".hidden_folder"})
      ASSERT_TRUE(base::CreateDirectory(Path(folder)));
    // Both spellings of the extension are present, so the listing also shows that the filter
    // ignores case.
    for (const char* file : {"one.KZT", "two.kzt", "notes.txt", ".hidden.KZT", "A_folder/deep.KZT"})
      ASSERT_TRUE(base::WriteFile(Path(file), std::string("data")));
  }
  base::FilePath Path(const std::string& rest) const {
    return dir_.GetPath().Append(std::string_view(rest));
  }
  // Leaves defaultExtension unset; the save test that needs one adds it to its copy.
  CFileBrowserWnd::Options KztOptions() const {
    CFileBrowserWnd::Options options;
    options.title = u"选择文件";
    options.filters.push_back({u"Tolvane文件(*.KZT)", u"*.KZT"});
    options.folder = dir_.GetPath();
    return options;
  }
  void SaveShot(UiDriver& d, const std::string& name) {
    const std::string shots = std::string(TOLVANE_PROGRAM_DIR) + "/../shots";
    // The result is not checked here: if the folder cannot be made, SavePng fails and reports it.
    base::CreateDirectory(base::FilePath(shots));
    EXPECT_TRUE(d.SavePng(shots + "/" + name + ".png"));
  }

  test::UiTestEnvironment env_;
  base::ScopedTempDir dir_;
};

TEST_F(FileBrowserTest, FilterPatterns) {
  // The pattern must cover the whole name, without regard to case, and a semicolon separates
  // alternatives. "KZT" fails "*.KZT" for want of the dot, yet "*.*" takes "a", which has none. An
  // empty list matches nothing.
  struct Case {
    const char16_t* name;
    const char16_t* patterns;
    bool matches;
  } cases[] = {
      {u"a.KZT", u"*.KZT", true},       {u"a.kzt", u"*.KZT", true},
      {u"a.KZT.txt", u"*.KZT", false},  {u"KZT", u"*.KZT", false},
      {u"a.txt", u"*.KZT;*.txt", true}, {u"anything", u"*", true},
      {u"a", u"*.*", true},             {u"Config.ini", u"config.INI", true},
      {u"a.KZT", u"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFileBrowserWnd::MatchesFilter(c.name, c.patterns), c.matches)
        << base::UTF16ToUTF8(c.name) << " " << base::UTF16ToUTF8(c.patterns);
}

TEST_F(FileBrowserTest, OpenListsFoldersFirstThenFilesOfTheTypeAndOpensOne) {
  base::FilePath chosen;
  ActOnActiveWindow([&](UiDriver& d) {
    // notes.txt is left out by the filter, and .hidden.KZT although its type fits. Folders are
    // listed whatever the filter says.
    EXPECT_EQ(RowNames(d), (std::vector<base::string16>{u"A_folder", u"b_folder", u"one.KZT",
                                                        u"two.kzt"}));
    EXPECT_EQ(d.Find(u"labFilter")->GetText(), u"Tolvane文件(*.KZT)");
    EXPECT_EQ(d.Find(u"btnOk")->GetText(), u"打开");
    EXPECT_EQ(d.Find(u"editFolder")->GetText(), dir_.GetPath().AsUTF16());
    SaveShot(d, "open_file_dialog");
    ClickRow(d, u"two.kzt");
    // A single click only copies the name into the edit box; btnOk then opens what stands there.
    EXPECT_EQ(d.Find(u"editName")->GetText(), u"two.kzt");
    d.Click(u"btnOk");
  });
  // Blocks until the act above has closed the dialog, so |chosen| can be checked right after.
  EXPECT_TRUE(GetOpenFileName(nullptr, KztOptions(), &chosen));
  EXPECT_EQ(chosen, Path("two.kzt"));
}

TEST_F(FileBrowserTest, OpenWalksIntoFoldersAndBackUp) {
  base::FilePath chosen;
  ActOnActiveWindow([&](UiDriver& d) {
    DoubleClickRow(d, u"A_folder");
    // A double click on a folder enters it and leaves the dialog open, and the list is already
    // refilled when the call returns.
    EXPECT_EQ(RowNames(d), (std::vector<base::string16>{u"inner", u"deep.KZT"}));
    EXPECT_EQ(d.Find(u"editFolder")->GetText(), Path("A_folder").AsUTF16());
    d.Click(u"btnUp");
    EXPECT_EQ(d.Find(u"editFolder")->GetText(), dir_.GetPath().AsUTF16());
    DoubleClickRow(d, u"A_folder");
    DoubleClickRow(d, u"deep.KZT");  // a file's double click opens it
  });
  EXPECT_TRUE(GetOpenFileName(nullptr, KztOptions(), &chosen));
  EXPECT_EQ(chosen, Path("A_folder/deep.KZT"));
}

TEST_F(FileBrowserTest, OpenRefusesAMissingFileAndCancelGivesNothing) {
  // A recognisable start value, to show that a cancelled dialog leaves the caller's path alone.
  base::FilePath chosen(std::string_view("/untouched"));
  ActOnActiveWindow([&](UiDriver& d) {
    SetName(d, u"missing.KZT");
    d.Click(u"btnOk");
    // A refusal keeps the dialog open with the reason shown, which is why the act must still
    // cancel it.
    EXPECT_EQ(d.Find(u"labError")->GetText(), u"文件不存在。");
    d.Click(u"btnCancel");
  });
  EXPECT_FALSE(GetOpenFileName(nullptr, KztOptions(), &chosen));
  EXPECT_EQ(chosen.value(), "/untouched");
  // A second dialog, closed by Escape, must report the same as btnCancel.
  ActOnActiveWindow([](UiDriver& d) { d.Key(VK_ESCAPE); });
  EXPECT_FALSE(GetOpenFileName(nullptr, KztOptions(), &chosen));
}

TEST_F(FileBrowserTest, SaveAddsTheExtensionAndAsksBeforeReplacing) {
  CFileBrowserWnd::Options options = KztOptions();
  options.defaultExtension = u"KZT";
  // Typing "one" tests two steps in a row: the extension makes it one.KZT, and only that full name
  // exists and raises the question. The last case relies on the file still being there after the
  // case that agreed to replace it.
  struct Case {
    const char* what;
    const char16_t* typed;
    bool replace;        // the answer when asked
    bool asked;
    const char* result;  // "" when nothing chosen
  } cases[] = {
      {"new name gets the extension", u"fresh", false, false, "fresh.KZT"},
      {"own extension kept", u"fresh.bin", false, false, "fresh.bin"},
      {"existing file, replaced", u"one", true, true, "one.KZT"},
      {"existing file, kept", u"one.KZT", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool asked = false;
    ActOnActiveWindow([&](UiDriver& d) {
      EXPECT_EQ(d.Find(u"btnOk")->GetText(), u"保存");
      SetName(d, c.typed);
      d.Click(u"btnOk");
      // The question is a row within the same dialog, not a second window, so the same driver can
      // go on to answer it.
      asked = d.Find(u"rowReplace")->IsVisible();
      // Without a question btnOk has already accepted the name, and there is nothing left to
      // click.
      if (!asked)
        return;
      EXPECT_FALSE(d.Find(u"rowButtons")->IsVisible());
      EXPECT_EQ(d.Find(u"labReplace")->GetText(), u"one.KZT 已存在，要替换它吗?");
      if (std::string(c.what) == "existing file, replaced")
        SaveShot(d, "save_file_dialog_replace");
      if (c.replace) {
        d.Click(u"btnReplace");
      } else {
        d.Click(u"btnKeep");
        // Keeping the file returns to the normal buttons instead of closing, so the act cancels to
        // end the dialog with no result.
        EXPECT_TRUE(d.Find(u"rowButtons")->IsVisible());
        d.Click(u"btnCancel");
      }
    });
    base::FilePath chosen;
    const bool ok = GetSaveFileName(nullptr, options, &chosen);
    EXPECT_EQ(asked, c.asked);
    // An empty |result| stands for a dialog that must return false.
    EXPECT_EQ(ok, *c.result != 0);
    if (ok)
      EXPECT_EQ(chosen, Path(c.result));
  }
  std::string content;
  ASSERT_TRUE(base::ReadFileToString(Path("one.KZT"), &content));
  EXPECT_EQ(content, "data");  // the dialog itself writes nothing
}

TEST_F(FileBrowserTest, SaveIntoAMissingFolderIsRefused) {
  ActOnActiveWindow([&](UiDriver& d) {
    // A full path may be typed in place of a name; its folder "nowhere" was not created by SetUp.
    SetName(d, Path("nowhere/x.KZT").AsUTF16());
    d.Click(u"btnOk");
    EXPECT_EQ(d.Find(u"labError")->GetText(), u"文件夹不存在。");
    d.Click(u"btnClose");
  });
  base::FilePath chosen;
  EXPECT_FALSE(GetSaveFileName(nullptr, KztOptions(), &chosen));
}

TEST_F(FileBrowserTest, FolderBrowserChoosesTheSelectedTypedOrShownFolder) {
  // |act| only makes the choice, and the loop below presses btnOk for each case. |result| is
  // relative to the test folder, and "" means that folder itself, chosen when nothing is selected
  // or typed.
  struct Case {
    const char* what;
    std::function<void(UiDriver&)> act;
    const char* result;
  } cases[] = {
      {"selected row", [](UiDriver& d) { ClickRow(d, u"b_folder"); }, "b_folder"},
      {"entered folder", [](UiDriver& d) { DoubleClickRow(d, u"A_folder"); }, "A_folder"},
      {"typed name", [](UiDriver& d) { SetName(d, u"A_folder/inner"); }, "A_folder/inner"},
      {"shown folder", [](UiDriver&) {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ActOnActiveWindow([&](UiDriver& d) {
      // Files are not listed here, nor is .hidden_folder.
      EXPECT_EQ(RowNames(d), (std::vector<base::string16>{u"A_folder", u"b_folder"}));
      EXPECT_FALSE(d.Find(u"rowFilter")->IsVisible());
      EXPECT_EQ(d.Find(u"labTitle")->GetText(), u"选择目录");
      c.act(d);
      d.Click(u"btnOk");
    });
    base::FilePath chosen;
    EXPECT_TRUE(BrowseForFolder(nullptr, u"选择目录", dir_.GetPath(), &chosen));
    EXPECT_EQ(chosen, *c.result ? Path(c.result) : dir_.GetPath());
  }
}

TEST_F(FileBrowserTest, FolderBrowserRefusesAMissingFolderAndStartsAtHomeForAMissingStart) {
  ActOnActiveWindow([&](UiDriver& d) {
    // The start folder "gone" passed below does not exist, so the browser opens at the home
    // folder.
    EXPECT_EQ(d.Find(u"editFolder")->GetText(), base::GetHomeDir().AsUTF16());
    d.Find(u"editFolder")->SetText(dir_.GetPath().AsUTF16());
    // Enter must reach the folder box, where it goes to the typed folder rather than accepting the
    // dialog.
    d.Find(u"editFolder")->SetFocus();
    d.Key(VK_RETURN);
    EXPECT_EQ(RowNames(d), (std::vector<base::string16>{u"A_folder", u"b_folder"}));
    SaveShot(d, "folder_browser");
    SetName(d, u"no_such_folder");
    d.Click(u"btnOk");
    // The typed name is checked when btnOk is pressed, and the browser stays open until it is
    // cancelled.
    EXPECT_EQ(d.Find(u"labError")->GetText(), u"文件夹不存在。");
    d.Click(u"btnCancel");
  });
  base::FilePath chosen;
  EXPECT_FALSE(BrowseForFolder(nullptr, u"选择目录", Path("gone"), &chosen));
}

}  // namespace
}  // namespace uibase
