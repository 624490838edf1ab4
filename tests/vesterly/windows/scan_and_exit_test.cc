// Scan start, going home during a scan, the deep-scan continuation, the exit
// prompt, the about window and the menus of the main window.
#include <fstream>
#include <string>
#include <vector>

#include "controller/RecoverController.h"
#include "controller/ScanController.h"
#include "dui/DuiMessageBox.h"
#include "dui/VesterlyFrame.h"
#include "main_window_fixture.h"
#include "model/AbstractFileSystemModeler.h"
#include "model/PartitionerManager.h"
#include "Profile/ProfileService.h"
#include "uibase/menu.h"
#include "uibase/option.h"
#include "uibase/window_system.h"

namespace windows_test {
namespace {

using ui::VesterlyFrame;

constexpr char16_t kNothingFound[] = u"没有扫描到任何丢失数据，你可以试试深度扫描!";

// FinishScan() arms the hold itself and covers a whole scan. ReleaseScan() is the second half
// alone, for tests that armed the hold and looked at the window while the scan stood still.
class ScanAndExitTest : public MainWindowTest {
 protected:
  // Wizard mode, volume D:, quick scan, on the file-type step.
  void GoToFileTypes() {
    OpenWindow();
    // Rows count from 0: Desktop, recycle bin, HD0, then D: as row 3.
    SelectRow(3);
    driver().Click(u"btnNext");
    driver().Click(u"btnNext");
    ASSERT_EQ(frame()->GetStep(), VesterlyFrame::kFileTypeStep);
  }
  // Runs |act|, which starts a scan, lets the scan thread run to its end
  // and its events arrive; the texts of the message boxes shown. The scan
  // is held at its start until |act| has returned, so that no box opens
  // inside it.
  base::string16 FinishScan(const std::function<void()>& act) {
    // Armed before |act|, since the scan thread could otherwise run past its start before anyone
    // holds it.
    sleeper_.HoldNextScan();
    return AnswerBoxes([&] {
      act();
      ASSERT_TRUE(sleeper_.WaitUntilHeld());
      sleeper_.Release();
      // Returning only after the thread has ended means all its events are already posted when
      // AnswerBoxes() goes on to handle them.
      controller_->GetScanController()->WaitForThread();
    });
  }
  // Lets a held scan go on to its end.
  base::string16 ReleaseScan() {
    return AnswerBoxes([&] {
      sleeper_.Release();
      controller_->GetScanController()->WaitForThread();
    });
  }
};

TEST_F(ScanAndExitTest, AWizardScanRunsAndEndsWithTheNothingFoundMessage) {
  GoToFileTypes();
  sleeper_.HoldNextScan();
  driver().Click(u"btnStartScan");
  ASSERT_TRUE(sleeper_.WaitUntilHeld());
  // The scan thread is still held here, so the loop can settle and the checks below see a stable
  // "scanning" state.
  env_->RunUntilIdle();
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kResultStep);
  // Both sides must be the same object: the controller scans with the frame's own parameters.
  EXPECT_EQ(controller_->GetScanParams(), frame()->GetScanParams());
  EXPECT_TRUE(Visible(u"btnHome"));
  EXPECT_TRUE(Visible(u"btnRestoreFiles"));
  EXPECT_FALSE(Find(u"btnRestoreFiles")->IsEnabled());
  EXPECT_FALSE(Visible(u"btnNext"));
  EXPECT_FALSE(Visible(u"btnStartScan"));
  EXPECT_FALSE(Visible(u"btnLoadPrevScanButton"));
  EXPECT_TRUE(Visible(u"btnSaveScanResultButton"));
  Shot("scanning");
  EXPECT_EQ(ReleaseScan(), kNothingFound);
  EXPECT_FALSE(Find(u"btnRestoreFiles")->IsEnabled());
  // An empty result can still be saved, while restoring stays disabled because there is nothing to
  // restore.
  EXPECT_TRUE(Find(u"btnSaveScanResultButton")->IsEnabled());
  EXPECT_EQ(Find(u"ScanTitle")->GetText(), u"已扫描到文件：0个");
}

TEST_F(ScanAndExitTest, GoingHomeDuringAScanKeepsItsLateEventsFromThePages) {
  GoToFileTypes();
  sleeper_.HoldNextScan();
  driver().Click(u"btnStartScan");
  ASSERT_TRUE(sleeper_.WaitUntilHeld());
  env_->RunUntilIdle();
  ASSERT_TRUE(Visible(u"btnHome"));
  // The click returns while the thread is still held, so the end of the scan is certain to come
  // after the page change. That is the order this test is about.
  driver().Click(u"btnHome");
  // The stopped scan's end event would show the message and the result
  // buttons on the home page.
  EXPECT_EQ(ReleaseScan(), u"");
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kDiskStep);
  EXPECT_TRUE(Visible(u"btnNext"));
  EXPECT_TRUE(Visible(u"homeTips"));
  EXPECT_FALSE(Visible(u"btnRestoreFiles"));
  EXPECT_FALSE(Visible(u"btnSaveScanResultButton"));
  EXPECT_TRUE(Visible(u"btnLoadPrevScanButton"));
  EXPECT_TRUE(Find(u"btnLoadPrevScanButton")->IsEnabled());

  // A new scan afterwards reports as usual.
  SelectRow(3);
  driver().Click(u"btnNext");
  driver().Click(u"btnNext");
  EXPECT_EQ(FinishScan([&] { driver().Click(u"btnStartScan"); }), kNothingFound);
}

// Runs once in standard mode (0) and once in wizard mode (1), because the two reach the
// continuation from different pages.
TEST_F(ScanAndExitTest, TheDeepScanContinuationKeepsDeepModeAndAsksForFileTypes) {
  PartitionerInfo* e = PartitionerManager::GetInstance()->FindPartition(1, u"E:\\");
  ASSERT_NE(e, nullptr);
  for (int mode : {0, 1}) {
    ProfileService::GetInstance()->SetInteger("WizdMode", mode);
    OpenWindow();
    // In standard mode the continuation starts on the disk step. In wizard mode it starts one step
    // later, with D: already selected.
    if (mode == 0) {
      driver().Click(u"RecoverDeletedFileButton");
    } else {
      SelectRow(3);
      driver().Click(u"btnNext");
    }
    // What the deep-scan dialog does with its choice.
    frame()->GetVolumes() = {e};
    frame()->StartDeepScanStep();
    EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kFileTypeStep) << mode;
    EXPECT_EQ(frame()->GetScanParams()->mode, 1) << mode;
    EXPECT_TRUE(Visible(u"btnStartScan")) << mode;
    // The order matters: the all-types option is clicked first and the document option second, and
    // the choice has to reach the controller as 3.
    driver().Click(u"optSelectAllType");
    driver().Click(u"optSelectDocument");
    // The message texts are ignored, as this test looks only at the parameters the scan was
    // started with.
    FinishScan([&] { driver().Click(u"btnStartScan"); });
    EXPECT_EQ(controller_->GetScanParams()->mode, 1) << mode;
    EXPECT_EQ(controller_->GetScanParams()->fileType, 3) << mode;
    EXPECT_EQ(controller_->GetScanPartitions(), std::vector<PartitionerInfo*>{e}) << mode;
    // Each round opens a window of its own, so the pages and choices of one mode do not reach the
    // next.
    uibase::DestroyWindow(frame()->GetHWND());
  }
}

TEST_F(ScanAndExitTest, AVolumeThatCannotBeReadEndsTheScanWithItsMessage) {
  GoToFileTypes();
  // D: holds FAT, but its reader cannot open it.
  controller_->GetScanController()->SetModelerFactory(
      [](PartitionerInfo*, bool) -> AbstractFileSystemModeler* { return nullptr; });
  base::string16 texts;
  sleeper_.HoldNextScan();
  // The same steps as FinishScan(), written out because the box has to be photographed before
  // btnOk closes it.
  texts = AnswerBoxes(
      [&] {
        driver().Click(u"btnStartScan");
        ASSERT_TRUE(sleeper_.WaitUntilHeld());
        sleeper_.Release();
        controller_->GetScanController()->WaitForThread();
      },
      u"btnOk", [&](uibase::test::UiDriver& box) { Shot("volume_not_read", box.hwnd()); });
  EXPECT_EQ(texts, u"无法读取分区 D:，扫描失败");
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kResultStep);
  EXPECT_FALSE(Find(u"btnRestoreFiles")->IsEnabled());

  // The next scan that reads its volume tells nothing of the last one.
  controller_->GetScanController()->SetModelerFactory(nullptr);
  driver().Click(u"btnHome");
  SelectRow(3);
  driver().Click(u"btnNext");
  driver().Click(u"btnNext");
  EXPECT_EQ(FinishScan([&] { driver().Click(u"btnStartScan"); }), kNothingFound);
}

// Home leads back to the situations page (kCustomStep) here, not to the disk step as in wizard
// mode.
TEST_F(ScanAndExitTest, HomeInStandardModeShowsNoNextOnTheSituationsPage) {
  ProfileService::GetInstance()->SetInteger("WizdMode", 0);
  OpenWindow();
  driver().Click(u"RecoverDeletedFileButton");
  SelectRow(0);
  driver().Click(u"btnNext");
  ASSERT_EQ(frame()->GetStep(), VesterlyFrame::kFileTypeStep);
  // In standard mode the scan starts from btnNext on the file-type step, not from btnStartScan.
  EXPECT_EQ(FinishScan([&] { driver().Click(u"btnNext"); }), kNothingFound);
  driver().Click(u"btnHome");
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kCustomStep);
  EXPECT_FALSE(Visible(u"btnNext"));
  EXPECT_FALSE(Visible(u"btnStartScan"));
  // The situations go on as before.
  driver().Click(u"RecoverDeletedFileButton");
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kDiskStep);
  EXPECT_TRUE(Visible(u"btnNext"));
}

// The machine with a third disk that holds no volume.
class EmptyDiskTest : public ScanAndExitTest {
 public:
  void MakeMachine() override {
    ScanAndExitTest::MakeMachine();
    // A skip in the base method returns from that method only, so without this check the files
    // below would still be written.
    if (IsSkipped())
      return;
    // 1 << 20 is 1,048,576 zero bytes, a 1 MiB disk with no partition table to read.
    std::ofstream(work_ + "/f.img", std::ios::binary) << std::string(1 << 20, '\0');
    // Append mode keeps the disks the base fixture has already written to machine.ini.
    std::ofstream(work_ + "/machine.ini", std::ios::app)
        << "[drive 2]\nimage = f.img\nmodel = Blank Disk\n";
  }
};

TEST_F(EmptyDiskTest, AScanOfADiskWithoutVolumesIsRefusedWithAMessage) {
  OpenWindow();
  // Desktop, recycle bin, HD0, D:, HD1, E:, HD2.
  ASSERT_EQ(RowCount(), 7);
  SelectRow(6);
  driver().Click(u"btnNext");
  driver().Click(u"btnNext");
  ASSERT_EQ(frame()->GetStep(), VesterlyFrame::kFileTypeStep);
  // No hold is armed: the scan is refused before a thread starts, so there would be nothing to
  // wait for.
  EXPECT_EQ(AnswerBoxes([&] { driver().Click(u"btnStartScan"); }),
            u"所选磁盘上没有可以扫描的分区，无法开始扫描!");
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kFileTypeStep);
  EXPECT_TRUE(Visible(u"btnStartScan"));
  EXPECT_FALSE(Visible(u"btnHome"));
  EXPECT_FALSE(controller_->IsScanning());
}

// The stored "ExitPrompt" value works the other way round from its name: true means the question
// is no longer asked. Each case sets it, presses the close box, answers with |button| and then
// checks both the quit and the stored value.
TEST_F(ScanAndExitTest, TheExitPrompt) {
  struct Case {
    const char* what;
    bool exitPrompt;
    const char16_t* button;
    // |tick| clicks the option once and |tickTwice| twice, so the second leaves it as it was.
    bool tickTwice;
    bool tick;
    bool quits;
    bool promptAfter;
  } cases[] = {
      {"no question when it was turned off", true, u"btnOk", false, false, true, true},
      {"leave", false, u"btnOk", false, false, true, false},
      {"stay", false, u"btnCancel", false, false, false, false},
      {"close box stays", false, u"btnClose", false, false, false, false},
      {"tick and stay", false, u"btnCancel", false, true, false, true},
      {"tick twice and stay", false, u"btnCancel", true, false, false, false},
  };
  for (const Case& c : cases) {
    ProfileService::GetInstance()->SetBoolean("ExitPrompt", c.exitPrompt);
    OpenWindow();
    const base::string16 texts = AnswerBoxes([&] { driver().Click(u"btnClose"); }, c.button,
                                             [&](uibase::test::UiDriver& box) {
                                               if (c.tick || c.tickTwice)
                                                 box.Click(u"optPrompt");
                                               if (c.tickTwice)
                                                 box.Click(u"optPrompt");
                                             });
    // "<exit prompt>" is what AnswerBoxes() reports for this dialog, and an empty string means
    // that no box was shown.
    EXPECT_EQ(texts, c.exitPrompt ? u"" : u"<exit prompt>") << c.what;
    EXPECT_EQ(TakeQuit(), c.quits) << c.what;
    EXPECT_EQ(ProfileService::GetInstance()->GetBoolean("ExitPrompt"), c.promptAfter) << c.what;
    uibase::DestroyWindow(frame()->GetHWND());
  }
}

// The keys alone must close the box. In the last case two Tabs reach the tick box, Space ticks it
// and Escape stays, so nothing quits but the stored value becomes true.
TEST_F(ScanAndExitTest, TheExitPromptByKeyboard) {
  using Keys = std::vector<uibase::WPARAM>;
  struct Case {
    const char* what;
    Keys keys;
    bool quits;
    bool promptAfter;
  } cases[] = {
      {"Enter leaves", Keys{uibase::VK_RETURN}, true, false},
      {"Escape stays", Keys{uibase::VK_ESCAPE}, false, false},
      // The focus is on the tick box now, and shown: Enter still leaves
      // without ticking it.
      {"Tab, Tab, Enter", Keys{uibase::VK_TAB, uibase::VK_TAB, uibase::VK_RETURN}, true, false},
      {"Tab, Tab, Space, Escape",
       Keys{uibase::VK_TAB, uibase::VK_TAB, uibase::VK_SPACE, uibase::VK_ESCAPE}, false, true},
  };
  for (const Case& c : cases) {
    ProfileService::GetInstance()->SetBoolean("ExitPrompt", false);
    OpenWindow();
    bool closed = false;
    AnswerBoxes([&] { driver().Click(u"btnClose"); }, u"btnCancel",
                [&](uibase::test::UiDriver& box) {
                  // Copied before any key is sent, since Enter or Escape can destroy the window
                  // and the handle is still needed to ask whether it exists.
                  const uibase::HWND hwnd = box.hwnd();
                  for (uibase::WPARAM key : c.keys) {
                    box.Key(key);
                    // IsWindow() is asked before the focus, so the box's manager is not used once
                    // its window has gone.
                    if (key == uibase::VK_TAB && uibase::IsWindow(hwnd) &&
                        box.manager()->GetFocus() == box.Find(u"optPrompt"))
                      Shot("exit_prompt_focus", hwnd);
                  }
                  // Taken inside the callback, before AnswerBoxes() can press btnCancel. Read
                  // later, it would not show whether the keys or the button closed the box.
                  closed = !uibase::IsWindow(hwnd);
                });
    EXPECT_TRUE(closed) << c.what;
    EXPECT_EQ(TakeQuit(), c.quits) << c.what;
    EXPECT_EQ(ProfileService::GetInstance()->GetBoolean("ExitPrompt"), c.promptAfter) << c.what;
    uibase::DestroyWindow(frame()->GetHWND());
  }
}

TEST_F(ScanAndExitTest, ClosingFromTheWindowManagerAsksLikeTheExitCommand) {
  OpenWindow();
  const base::string16 texts = AnswerBoxes(
      [&] { uibase::PostMessage(frame()->GetHWND(), uibase::WM_CLOSE, 0, 0); }, u"btnOk");
  EXPECT_EQ(texts, u"<exit prompt>");
  EXPECT_TRUE(TakeQuit());
}

TEST_F(ScanAndExitTest, DialogsAndMenusAsTheUserSeesThem) {
  OpenWindow();
  Shot("main_window");
  AnswerBoxes([&] { driver().Click(u"btnAboutAll"); }, u"btnClose",
              [&](uibase::test::UiDriver& about) {
                EXPECT_EQ(about.Find(u"lab_centent_title")->GetText(), u"Tolvane V1.1.0.1");
                // rfind() with position 0 can match only at the start, so this checks the label's
                // prefix and leaves the address after it open.
                EXPECT_EQ(about.Find(u"labEmail")->GetText().rfind(u"Email：", 0), 0u);
                Shot("about", about.hwnd());
              });
  AnswerBoxes([&] { driver().Click(u"btnClose"); }, u"btnCancel",
              [&](uibase::test::UiDriver& prompt) { Shot("exit_prompt", prompt.hwnd()); });
  // No disk is selected yet, so Next answers with a message box instead of changing the page.
  AnswerBoxes([&] { driver().Click(u"btnNext"); }, u"btnOk",
              [&](uibase::test::UiDriver& box) { Shot("message_box", box.hwnd()); });

  // The disk menu's refresh rebuilds the list (the selection goes).
  SelectRow(3);
  driver().Click(u"BtnExpDiskMenu");
  // A menu is a top-level window of its own. The main window's driver cannot reach its items, so a
  // second driver is made from the menu's handle.
  uibase::HWND menu = NewestWindow(frame()->GetHWND());
  ASSERT_NE(menu, nullptr);
  Shot("disk_menu", menu);
  uibase::test::UiDriver(uibase::CPaintManagerUI::FromWindow(menu)).Click(u"DiskResultList");
  env_->RunUntilIdle();
  // Desktop, recycle bin, HD0, D:, HD1 and E: are back. The same count would also hold without a
  // refresh, so the message that no disk is selected is the actual proof of a rebuilt list.
  EXPECT_EQ(RowCount(), 6);
  EXPECT_EQ(AnswerBoxes([&] { driver().Click(u"btnNext"); }), u"请先选择需要恢复数据的磁盘!");

  // The application menu's exit goes the way of the close box.
  driver().Click(u"btnSysMenu");
  menu = NewestWindow(frame()->GetHWND());
  ASSERT_NE(menu, nullptr);
  Shot("app_menu", menu);
  // The menu item is clicked inside AnswerBoxes() because it opens the exit prompt, which has to
  // be answered before the test can go on.
  const base::string16 texts = AnswerBoxes(
      [&] {
        uibase::test::UiDriver(uibase::CPaintManagerUI::FromWindow(menu)).Click(u"AppExit");
      },
      u"btnOk");
  EXPECT_EQ(texts, u"<exit prompt>");
  EXPECT_TRUE(TakeQuit());
}

}  // namespace
}  // namespace windows_test
