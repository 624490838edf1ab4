// The application menu's items, the link buttons, and the dialogs that the
// main window and its disk list open: settings, disk information, deep-scan
// disk choice.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/base_paths.h"
#include "base/files/file_util.h"
#include "base/path_service.h"
#include "dui/OutsideOpener.h"
#include "dui/RestoreProgressDialog.h"
#include "dui/VesterlyFrame.h"
#include "main_window_fixture.h"
#include "model/PartitionerManager.h"
#include "Profile/ProfileService.h"
#include "tests/support/scoped_environment.h"
#include "uibase/list.h"
#include "uibase/paint_manager.h"
#include "uibase/tab_layout.h"
#include "tests/support/wait_until.h"

namespace windows_test {
namespace {

using ui::VesterlyFrame;

// A program folder with the help pages, the settings read from it, and
// stand-ins for "xdg-open" and the desktop's disk utility on a PATH of their
// own: each writes a line "<program> <argument>" into "started".
class MenusAndDialogsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // A skip raised inside the base set-up ends only that function, so this one has to check for
    // it and leave before it uses the machine's folder.
    if (IsSkipped())
      return;
    program_ = work_ + "/program";
    bin_ = work_ + "/bin";
    for (const std::string& folder : {program_ + "/help/zixun", bin_, work_ + "/home"})
      ASSERT_TRUE(base::CreateDirectory(base::FilePath(folder)));
    // The tests compare the address handed to the opener, not what a page shows, so a token body
    // is enough.
    for (const char* page :
         {"index.html", "help.html", "bugfree.html", "download.html", "zixun/index.html"})
      ASSERT_TRUE(base::WriteFile(base::FilePath(program_ + "/help/" + page), "<p/>"));
    // Must be made before the two setenv calls below; made after them, it would take away the PATH
    // and HOME they have just set.
    environment_ = std::make_unique<test_support::ScopedUnsetEnvironment>(std::vector<std::string>{
        "PATH", "PKEXEC_UID", "SUDO_UID", "HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"});
    setenv("PATH", bin_.c_str(), 1);
    setenv("HOME", (work_ + "/home").c_str(), 1);
    // Has to stand before the settings are initialised, so that DIR_EXE already leads to
    // |program_| when they are read.
    exeOverride_ =
        std::make_unique<base::ScopedPathOverride>(base::DIR_EXE, base::FilePath(program_));
    ProfileService::GetInstance()->Init();
    for (const char* program : {"xdg-open", "gnome-disks"}) {
      const std::string path = bin_ + "/" + program;
      // The script appends, so lines pile up in the order of the launches. It needs only /bin/sh
      // by its full path and the shell's own printf, which is why it runs with the narrow PATH. A
      // launch without an argument leaves the blank behind the name: "gnome-disks ". The stream is
      // a temporary and closes at the end of this statement, before the script can be run.
      std::ofstream(path) << "#!/bin/sh\nprintf '%s %s\\n' \"" << program << "\" \"$1\" >> '"
                          << bin_ << "/started'\n";
      ASSERT_EQ(0, chmod(path.c_str(), 0755));
    }
  }
  // Undoes the set-up in reverse and before the base class takes down its own part. After a
  // skipped set-up both pointers are null and the resets do nothing.
  void TearDown() override {
    exeOverride_.reset();
    environment_.reset();
    MainWindowTest::TearDown();
  }

  // The lines written by the stand-ins, once there are |count| of them.
  std::vector<std::string> Started(size_t count) {
    std::vector<std::string> lines;
    test_support::WaitUntil([&] {
      lines.clear();
      std::ifstream file(bin_ + "/started");
      for (std::string line; std::getline(file, line);)
        lines.push_back(line);
      // More lines than asked for also end the wait. Callers therefore compare the size exactly,
      // which catches both a launch too few and a launch too many.
      return lines.size() >= count;
    });
    return lines;
  }

  // Opens the application menu and chooses |item|.
  void Choose(const char16_t* item) {
    ASSERT_TRUE(driver().Click(u"btnSysMenu"));
    // The menu is a window of its own, so it is found as the newest window other than the main
    // one, and its items are clicked through a driver on its own paint manager.
    uibase::HWND menu = NewestWindow(frame()->GetHWND());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(uibase::test::UiDriver(uibase::CPaintManagerUI::FromWindow(menu)).Click(item));
  }

  // Makes the stand-in "xdg-open" write its line and end with |code| (as the
  // real one ends with 3 when it finds no browser or file manager).
  void OpenerEndsWith(int code) {
    // Replaces the script from SetUp or from an earlier call. The line is written before the exit,
    // so a failing opener still adds one line to "started" and the callers' line counts hold for
    // each code.
    const std::string path = bin_ + "/xdg-open";
    std::ofstream(path) << "#!/bin/sh\nprintf '%s %s\\n' xdg-open \"$1\" >> '" << bin_
                        << "/started'\nexit " << code << "\n";
    ASSERT_EQ(0, chmod(path.c_str(), 0755));
  }

  // Runs |act|, then the loop until the opener it started has ended and its
  // end has been handled on the UI thread.
  void AwaitOpener(const std::function<void()>& act) {
    // Taken before |act|, so that an answer already handled while |act| runs is counted too.
    const size_t before = ui::OutsideOpenerAnswersForTesting();
    act();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ui::OutsideOpenerAnswersForTesting() == before &&
           std::chrono::steady_clock::now() < deadline) {
      // The opener's end is handled on this thread, so the loop has to be run again and again
      // here; sleeping alone would wait for the whole minute. The short sleep keeps the wait from
      // spinning while the process is still running.
      env_->RunUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Reports a wait that ran into the deadline; the loop above ends silently in that case.
    EXPECT_GT(ui::OutsideOpenerAnswersForTesting(), before);
  }

  // "xdg-open <the shipped page>".
  std::string Opened(const std::string& page) {
    return "xdg-open file://" + program_ + "/help/" + page;
  }

  // Stands in for the folder of the executable while |exeOverride_| lives.
  std::string program_;
  // The only folder on the PATH; it holds the scripts and also their record, "started".
  std::string bin_;
  // A pointer, like |exeOverride_|, so that TearDown can end it before the base class is taken
  // down.
  std::unique_ptr<test_support::ScopedUnsetEnvironment> environment_;
  std::unique_ptr<base::ScopedPathOverride> exeOverride_;
};

TEST_F(MenusAndDialogsTest, WebPagesAndToolsOpenOutsideAndAMissingToolIsTold) {
  OpenWindow();
  struct Case {
    const char* what;
    std::function<void()> act;
    const char16_t* message;  // the box shown, "" for none
    std::string started;      // the line written, "" for none
  } cases[] = {
      {"help", [&] { Choose(u"AppStudy"); }, u"", Opened("help.html")},
      {"home", [&] { Choose(u"AppHome"); }, u"", Opened("index.html")},
      {"bug report", [&] { Choose(u"AppBugReport"); }, u"", Opened("bugfree.html")},
      {"disk tool", [&] { Choose(u"AppDiskMgr"); }, u"", "gnome-disks "},
      {"computer tool missing", [&] { Choose(u"AppComp"); }, u"没有找到计算机管理工具!", ""},
      {"consultation", [&] { EXPECT_TRUE(driver().Click(u"btnLineButton")); }, u"",
       Opened("zixun/index.html")},
      {"consultation from the result bar",
       [&] {
         // The second link sits in a bar that is shown by hand here, without a scan. The loop runs
         // once so that the bar is laid out before the click, and the bar is hidden again for the
         // cases that follow.
         Find(u"resultTips")->SetVisible(true);
         driver().RunUntilIdle();
         EXPECT_TRUE(driver().Click(u"LineButton"));
         Find(u"resultTips")->SetVisible(false);
       },
       u"", Opened("zixun/index.html")},
      {"download", [&] { EXPECT_TRUE(driver().Click(u"btnPdfJmp")); }, u"",
       Opened("download.html")},
  };
  // Counts the launches expected so far. A case without a launch leaves it alone, because
  // "started" is not emptied between cases.
  size_t lines = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(AnswerBoxes(c.act), c.message) << c.what;
    if (!c.started.empty()) {
      const std::vector<std::string> started = Started(++lines);
      // Checked before back() is used, which needs at least one line. The newest line belongs to
      // the current case, since the cases run one after the other.
      ASSERT_EQ(started.size(), lines) << c.what;
      EXPECT_EQ(started.back(), c.started) << c.what;
    }
  }
  EXPECT_FALSE(TakeQuit());
}

TEST_F(MenusAndDialogsTest, WithoutAProgramToOpenPagesEachLinkIsTold) {
  // Removed before the window exists, so the opener is absent from the first click on.
  unlink((bin_ + "/xdg-open").c_str());
  OpenWindow();
  struct Case {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"help", [&] { Choose(u"AppStudy"); }},
      {"home", [&] { Choose(u"AppHome"); }},
      {"bug report", [&] { Choose(u"AppBugReport"); }},
      {"consultation", [&] { EXPECT_TRUE(driver().Click(u"btnLineButton")); }},
      {"download", [&] { EXPECT_TRUE(driver().Click(u"btnPdfJmp")); }},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AnswerBoxes(c.act), u"没有找到可以打开网页的程序!") << c.what;
  EXPECT_FALSE(TakeQuit());
}

TEST_F(MenusAndDialogsTest, AnOpenerThatOpensNothingIsToldAndOneThatOpensIsNot) {
  // The folder is created first, so that the button has something to open; its path is also the
  // argument expected in "started".
  const base::FilePath folder = ProfileService::GetInstance()->GetRestoreCachePath();
  ASSERT_TRUE(base::CreateDirectory(folder));
  OpenWindow();
  ui::RestoreProgressDialog::ShowInstance();
  ui::RestoreProgressDialog* dialog = ui::RestoreProgressDialog::GetInstance();
  ASSERT_NE(dialog, nullptr);
  // The restore window has its own paint manager, so its button is out of reach for the main
  // window's driver.
  uibase::test::UiDriver restore(dialog->GetPaintManager());
  const base::string16 kNoBrowser = u"没有找到可以打开网页的程序!";
  const base::string16 kNoFileManager = u"没有找到可以打开文件夹的程序!";
  const base::string16 kPageFailed = u"打开网页失败!";
  const base::string16 kFolderFailed = u"打开文件夹失败!";
  struct Case {
    const char* what;
    std::function<void()> act;
    base::string16 noHandler;  // told when the opener finds no program (exit 3)
    base::string16 failed;     // told when it fails otherwise (exit 4)
    std::string started;
  } cases[] = {
      {"help", [&] { Choose(u"AppStudy"); }, kNoBrowser, kPageFailed, Opened("help.html")},
      {"home", [&] { Choose(u"AppHome"); }, kNoBrowser, kPageFailed, Opened("index.html")},
      {"bug report", [&] { Choose(u"AppBugReport"); }, kNoBrowser, kPageFailed,
       Opened("bugfree.html")},
      {"consultation", [&] { EXPECT_TRUE(driver().Click(u"btnLineButton")); }, kNoBrowser,
       kPageFailed, Opened("zixun/index.html")},
      {"download", [&] { EXPECT_TRUE(driver().Click(u"btnPdfJmp")); }, kNoBrowser, kPageFailed,
       Opened("download.html")},
      {"restore folder", [&] { EXPECT_TRUE(restore.Click(u"btnOpenFolder")); }, kNoFileManager,
       kFolderFailed, "xdg-open " + folder.value()},
  };
  size_t lines = 0;
  // The codes run through all six cases in turn, which makes 18 launches. The last round uses 0 to
  // show that a success after failures stays silent.
  for (int code : {3, 4, 0}) {
    OpenerEndsWith(code);
    for (const Case& c : cases) {
      // The five page links share one picture name and the folder has its own: exit 3 on "help"
      // gives "opener_found_none_web_page". Exit 0 expects no box, so no name is needed for it.
      const std::string shot = std::string("opener_") + (code == 3 ? "found_none_" : "failed_") +
                               (c.noHandler == kNoBrowser ? "web_page" : "folder");
      // The box appears only once the opener's end is handled, so the wait has to happen inside
      // the action that AnswerBoxes watches. With the click alone inside, the action could be over
      // before the box opens.
      const base::string16 told =
          AnswerBoxes([&] { AwaitOpener(c.act); }, u"btnOk", [&](uibase::test::UiDriver& box) {
            if (box.Find(u"labText")) Shot(shot, box.hwnd());  // not the restore window
          });
      const base::string16 expected = code == 3 ? c.noHandler : code == 4 ? c.failed : u"";
      EXPECT_EQ(told, expected) << c.what << ", exit " << code;
      // The line is due whatever the exit code, so the count rises in every case and |lines| lives
      // outside both loops.
      const std::vector<std::string> started = Started(++lines);
      ASSERT_EQ(started.size(), lines) << c.what;
      EXPECT_EQ(started.back(), c.started) << c.what;
    }
  }
  EXPECT_FALSE(TakeQuit());
}

TEST_F(MenusAndDialogsTest, TheRestoreFolderOpensOutsideOrTheMissingOpenerIsTold) {
  const base::FilePath folder = ProfileService::GetInstance()->GetRestoreCachePath();
  ASSERT_TRUE(base::CreateDirectory(folder));
  OpenWindow();
  ui::RestoreProgressDialog::ShowInstance();
  ui::RestoreProgressDialog* dialog = ui::RestoreProgressDialog::GetInstance();
  ASSERT_NE(dialog, nullptr);
  uibase::test::UiDriver restore(dialog->GetPaintManager());
  EXPECT_EQ(AnswerBoxes([&] { EXPECT_TRUE(restore.Click(u"btnOpenFolder")); }), u"");
  // Waits for the script's line, which may come after the click has returned.
  const std::vector<std::string> started = Started(1);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], "xdg-open " + folder.value());

  // Taken away between two clicks on the same open window, so the second click has to look the
  // opener up again.
  unlink((bin_ + "/xdg-open").c_str());
  EXPECT_EQ(AnswerBoxes([&] { EXPECT_TRUE(restore.Click(u"btnOpenFolder")); }),
            u"没有找到可以打开文件夹的程序!");
}

TEST_F(MenusAndDialogsTest, TheMissingToolMessageAsTheUserSeesIt) {
  OpenWindow();
  AnswerBoxes([&] { Choose(u"AppDiskMgr"); });  // found: no box
  // The first choice found the tool; the second must notice that it is gone, so a result
  // remembered from the first would fail here.
  unlink((bin_ + "/gnome-disks").c_str());
  const base::string16 texts =
      AnswerBoxes([&] { Choose(u"AppDiskMgr"); }, u"btnOk",
                  [&](uibase::test::UiDriver& box) { Shot("no_disk_tool", box.hwnd()); });
  EXPECT_EQ(texts, u"没有找到磁盘管理工具!");
}

TEST_F(MenusAndDialogsTest, AToolThatFailsAtOnceIsToldAndOneThatRunsIsNot) {
  OpenWindow();
  struct Case {
    const char* program;
    const char16_t* item;
    int code;                  // the stand-in's exit status
    const char16_t* message;   // the box shown, "" for none
  } cases[] = {
      {"gnome-disks", u"AppDiskMgr", 1, u"磁盘管理工具启动失败!"},
      {"gnome-system-monitor", u"AppComp", 1, u"计算机管理工具启动失败!"},
      {"gnome-disks", u"AppDiskMgr", 0, u""},
      {"gnome-system-monitor", u"AppComp", 0, u""},
  };
  for (const Case& c : cases) {
    const std::string path = bin_ + "/" + c.program;
    // These scripts write nothing to "started", so the box alone decides each case. The system
    // monitor has no script from SetUp and gets its first one here. The later rows overwrite the
    // failing scripts with ones that exit 0.
    std::ofstream(path) << "#!/bin/sh\necho 'cannot open display' >&2\nexit " << c.code << "\n";
    ASSERT_EQ(0, chmod(path.c_str(), 0755));
    // AwaitOpener also covers the tools: their end has to be counted even when it is a success, or
    // its own check fails.
    const base::string16 told = AnswerBoxes([&] { AwaitOpener([&] { Choose(c.item); }); },
                                            u"btnOk", [&](uibase::test::UiDriver& box) {
                                              if (c.code) Shot("tool_failed", box.hwnd());
                                            });
    EXPECT_EQ(told, c.message) << c.program << ", exit " << c.code;
  }
  EXPECT_FALSE(TakeQuit());
}

TEST_F(MenusAndDialogsTest, TheSettingsOpenFromTheMenu) {
  // Starts from "not confirmed", so that the 1 expected at the end can only come from this run of
  // the settings window.
  ProfileService::GetInstance()->SetInteger("FristRun", 0);
  OpenWindow();
  base::string16 shownPath;
  AnswerBoxes([&] { Choose(u"AppSeting"); }, u"btnOk",
              [&](uibase::test::UiDriver& settings) {
                // A failed ASSERT leaves just this lambda; the test goes on and compares the path
                // below.
                ASSERT_NE(settings.Find(u"path_edit"), nullptr);
                shownPath = settings.Find(u"path_edit")->GetText();
                Shot("settings", settings.hwnd());
              });
  EXPECT_EQ(shownPath, ProfileService::GetInstance()->GetRestoreCachePath().AsUTF16());
  // Only the settings window's own buttons confirm the folder.
  EXPECT_EQ(ProfileService::GetInstance()->GetInteger("FristRun"), 1);
}

TEST_F(MenusAndDialogsTest, EachDiskRowOpensTheInformationOfItsDisk) {
  OpenWindow();
  auto* list = driver().FindAs<uibase::CListUI>(u"listDisk", u"List");
  ASSERT_NE(list, nullptr);
  struct Case {
    // Index in the disk list of a row that carries an information button.
    int row;
    const char16_t* serial;
  } cases[] = {{2, u"SIM0"}, {4, u"SIM1"}};
  for (const Case& c : cases) {
    // The same button name occurs in more than one row, so the search is limited to the row's own
    // item.
    uibase::CControlUI* button = frame()->GetPaintManager()->FindSubControlByName(
        list->GetItemAt(c.row), u"btnParttionInfo");
    ASSERT_NE(button, nullptr) << c.row;
    std::vector<std::vector<base::string16>> facts;
    AnswerBoxes([&] { driver().ClickAt(uibase::test::UiDriver::CenterOf(button)); }, u"btnClose",
                [&](uibase::test::UiDriver& info) {
                  // Copied while the window is open, because AnswerBoxes closes it before the
                  // checks run.
                  facts = info.ListRowTexts(u"listDiskBaseInfo");
                  if (c.row == 2) {
                    Shot("disk_info", info.hwnd());
                    info.Click(u"optDiskHealth");
                    Shot("disk_info_smart", info.hwnd());
                  }
                });
    // Guards the index below, and also fails when no window opened, since |facts| is then empty.
    ASSERT_EQ(facts.size(), 13u) << c.row;
    EXPECT_EQ(facts[3], (std::vector<base::string16>{u"序列号", c.serial})) << c.row;
    // The main window stays where it was.
    EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kDiskStep);
  }
}

TEST_F(MenusAndDialogsTest, TheDeepScanChoiceTakesTheDiskOnToTheFileTypes) {
  // The manager's own object; the chosen volume is compared with it by address further down, not
  // by name.
  PartitionerInfo* e = PartitionerManager::GetInstance()->FindPartition(1, u"E:\\");
  ASSERT_NE(e, nullptr);
  for (int mode : {1, 0}) {
    // Set before OpenWindow, which creates the window with the settings it finds.
    ProfileService::GetInstance()->SetInteger("WizdMode", mode);
    OpenWindow();
    if (mode == 0)
      driver().Click(u"PartitionLostButton");  // the lost-partition section
    // Closed without a choice: nothing moves.
    AnswerBoxes([&] { EXPECT_TRUE(driver().Click(u"btnDeepScanPart")); }, u"btnClose");
    // Closing the choice must leave both the step and the volumes untouched. In the second round
    // this also shows that the new window starts without the volume chosen in the first.
    EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kDiskStep) << mode;
    EXPECT_TRUE(frame()->GetVolumes().empty()) << mode;

    AnswerBoxes([&] { driver().Click(u"btnDeepScanPart"); }, u"btnNext",
                [&](uibase::test::UiDriver& choice) {
                  auto* disks = choice.FindAs<uibase::CListUI>(u"listDisk", u"List");
                  ASSERT_NE(disks, nullptr);
                  ASSERT_EQ(disks->GetCount(), 2);
                  // Index 1 is the second of the two entries and stands for E:, as the comparison
                  // with |e| below confirms.
                  choice.ClickAt(uibase::test::UiDriver::CenterOf(disks->GetItemAt(1)));
                  if (mode == 1)
                    Shot("deep_scan_choice", choice.hwnd());
                });
    EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kFileTypeStep) << mode;
    // The scan mode has to be 1 in both rounds, so it follows from the deep-scan button and not
    // from "WizdMode".
    EXPECT_EQ(frame()->GetScanParams()->mode, 1) << mode;
    EXPECT_EQ(frame()->GetVolumes(), std::vector<PartitionerInfo*>{e}) << mode;
    EXPECT_TRUE(Visible(u"btnStartScan")) << mode;
    // The next round opens a new window under the other setting, so this one has to go first.
    uibase::DestroyWindow(frame()->GetHWND());
  }
}

}  // namespace
}  // namespace windows_test
