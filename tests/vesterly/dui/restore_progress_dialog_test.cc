// The restore progress window: made once and hidden, its texts and bar for
// the restore events, its buttons, and a second restore refused while one runs.
#include "dui/RestoreProgressDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>


#include "base/files/scoped_temp_dir.h"
#include "base/message_loop/message_loop.h"
#include "base/strings/utf_string_conversions.h"
#include "base/synchronization/waitable_event.h"
#include "common/file_display_format.h"
#include "controller/RecoverController.h"
#include "controller/RestoreController.h"
#include "tests/support/surface_pixels.h"
#include "tests/uibase/ui_test_window.h"
#include "tests/vesterly/controller/controller_test_util.h"
#include "tests/vesterly/dui/dialog_test_env.h"
#include "tests/vesterly/dui/preview_test_support.h"
#include "uibase/label.h"
#include "uibase/paint_manager.h"
#include "uibase/progress.h"
#include "uibase/render_engine.h"

namespace ui {
namespace {

using uibase::test::UiDriver;

class Owner : public VesterlyBaseWindow {
 public:
  const char16_t* GetWindowClassName() const override { return u"Owner"; }
  base::string16 GetSkinFile() override { return u"MsgBox.xml"; }
  uibase::LRESULT HandleMessage(uibase::UINT msg, uibase::WPARAM wp, uibase::LPARAM lp) override {
    if (msg == uibase::WM_SYSCOMMAND) syscommands.push_back(wp);
    return VesterlyBaseWindow::HandleMessage(msg, wp, lp);
  }
  std::vector<uibase::WPARAM> syscommands;
};

class RestoreProgressDialogTest : public ::testing::Test {
 protected:
  RestoreProgressDialogTest()
      : env_(TOLVANE_SOURCE_DIR "/resource/skin"), sleeper_override_(&sleeper_) {
    owner_.Create(nullptr, u"Owner", uibase::WS_POPUP | uibase::WS_VISIBLE, 0);
    controller_.InitEngine();
    controller_.SetUiTaskRunner(env_.loop().task_runner());
    EXPECT_TRUE(RestoreProgressDialog::CreateHidden(&owner_, &controller_));
    dialog_ = RestoreProgressDialog::GetInstance();
    driver_ = std::make_unique<UiDriver>(dialog_->GetPaintManager());
  }
  ~RestoreProgressDialogTest() override {
    controller_.GetRestoreController()->WaitForThread();
    RestoreProgressDialog::DestroyInstance();
    uibase::DestroyWindow(owner_.GetHWND());
  }
  base::string16 Label() { return driver_->Find(u"labFileName")->GetText(); }
  base::string16 Title() { return driver_->Find(u"mainTitle")->GetText(); }
  int Bar() {
    return static_cast<uibase::CProgressUI*>(
               driver_->Find(u"restoreProgress")->GetInterface(u"Progress"))
        ->GetValue();
  }
  bool Shown() { return uibase::IsWindowVisible(dialog_->GetHWND()); }
  void FinishRestore() {
    controller_.GetRestoreController()->WaitForThread();
    env_.RunUntilIdle();
  }

  preview_test::StoredFiles stored_;
  uibase::test::UiTestEnvironment env_;
  controller_test::RecordingSleeper sleeper_;
  base::ScopedSleeperOverride sleeper_override_;
  Owner owner_;
  RecoverController controller_;
  RestoreProgressDialog* dialog_ = nullptr;
  std::unique_ptr<UiDriver> driver_;
};

TEST_F(RestoreProgressDialogTest, ItIsMadeOnceHiddenAndRegisteredAsTheRestoreObserver) {
  EXPECT_FALSE(RestoreProgressDialog::CreateHidden(&owner_, &controller_));
  EXPECT_EQ(RestoreProgressDialog::GetInstance(), dialog_);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Title(), u"正在恢复中...");
  EXPECT_EQ(uibase::GetWindowText(dialog_->GetHWND()), u"正在恢复中...");
  // Events reach it through the controller while it is hidden.
  controller_.OnRestoreFileBegin();
  EXPECT_EQ(Label(), u"开始恢复数据...");
  RestoreProgressDialog::ShowInstance();
  EXPECT_TRUE(Shown());
}

TEST_F(RestoreProgressDialogTest, ProgressEventsSetTheBarAndTheLabel) {
  struct Case {
    const char16_t* name;
    uint64_t total, done;
    int bar;
    base::string16 label;
  } cases[] = {
      {u"a.txt", 200, 0, 0, u"开始恢复数据..."},
      {u"a.txt", 0, 5, 0, u"开始恢复数据..."},
      {u"a.txt", 200, 50, 25,
       base::string16(u"正在恢复a.txt,总大小") + FormatFileSize(200) + u",已恢复25%"},
      {u"a.txt", 3, 1, 33, base::string16(u"正在恢复a.txt,总大小") + FormatFileSize(3) + u",已恢复33%"},
      // 0.29 * 100 is just below 29 in doubles.
      {u"a.txt", 100, 29, 29,
       base::string16(u"正在恢复a.txt,总大小") + FormatFileSize(100) + u",已恢复29%"},
      {u"a.txt", 100, 100, 100, u"文件a.txt恢复成功"},
      // Sizes beyond 32 bits.
      {u"a.iso", uint64_t{6} << 30, uint64_t{3} << 30, 50,
       base::string16(u"正在恢复a.iso,总大小") + FormatFileSize(int64_t{6} << 30) + u",已恢复50%"},
      {u"a.txt", 100, 150, 150, u"文件a.txt恢复成功"},
      // Names are shown whole where the line has room.
      {u"1234567890123456789", 100, 100, 100, u"文件1234567890123456789恢复成功"},
      {u"~hoto_2.jpg", 100, 100, 100, u"文件~hoto_2.jpg恢复成功"},
      {u"中文名字中文名字中文.jpg", 100, 100, 100, u"文件中文名字中文名字中文.jpg恢复成功"},
  };
  for (const Case& c : cases) {
    controller_.OnRestoreFileBegin();
    controller_.OnRestoreProgress(c.name, c.total, c.done);
    EXPECT_EQ(Bar(), c.bar) << c.total << "/" << c.done;
    EXPECT_EQ(Label(), c.label) << c.total << "/" << c.done;
    if (c.total && c.done) {
      EXPECT_EQ(uibase::GetWindowText(dialog_->GetHWND()), c.label);
    }
  }
}

TEST_F(RestoreProgressDialogTest, ANameIsCutOnlyWhereTheLineIsFull) {
  auto* label = static_cast<uibase::CLabelUI*>(driver_->Find(u"labFileName"));
  const uibase::RECT pad = label->GetTextPadding();
  const int width = uibase::RectWidth(label->GetPos()) - pad.left - pad.right;
  ASSERT_GT(width, 100);
  const auto wide = [&](const base::string16& text) {
    return uibase::CRenderEngine::GetTextSize(driver_->manager(), text, label->GetFont(),
                                              uibase::DT_SINGLELINE)
        .cx;
  };
  const base::string16 name = u"照片_" + base::string16(120, u'a') + u".jpg";
  controller_.OnRestoreFileBegin();
  controller_.OnRestoreProgress(name, 100, 100);
  const base::string16 shown = Label();
  // Cut, with the text around it kept, and as long as the line allows.
  ASSERT_NE(shown, u"文件" + name + u"恢复成功");
  ASSERT_EQ(shown.substr(0, 5), u"文件照片_");
  ASSERT_EQ(shown.substr(shown.size() - 7), u"...恢复成功");
  EXPECT_LE(wide(shown), width);
  const size_t kept = shown.size() - 2 - 7;
  EXPECT_GT(wide(u"文件" + name.substr(0, kept + 1) + u"...恢复成功"), width);
  // The same beside a reason.
  controller_.OnFileRestoreFailed(name, ContentError::kAltered);
  const base::string16 failed = Label();
  EXPECT_LE(wide(failed), width);
  EXPECT_NE(failed.find(u"...恢复失败:"), base::string16::npos);
  EXPECT_NE(failed.find(ContentErrorText(ContentError::kAltered)), base::string16::npos);
}

TEST_F(RestoreProgressDialogTest, TheEndTextCountsTheFailedFiles) {
  struct Case {
    std::vector<int32_t> results;  // one per file begun
    const char16_t* text;
  } cases[] = {
      {{0, 0, 0}, u"数据恢复完成"},
      {{}, u"数据恢复完成"},
      {{0, -1, 0}, u"数据恢复完成,1个文件恢复失败"},
      {{-1, -1}, u"数据恢复完成,2个文件恢复失败"},
  };
  for (const Case& c : cases) {
    for (int32_t r : c.results) {
      controller_.OnRestoreFileBegin();
      controller_.OnFileRestored(u"f", r);
    }
    controller_.OnRestoreFinished();
    EXPECT_EQ(Title(), c.text);
    EXPECT_EQ(Label(), c.text);
    EXPECT_EQ(uibase::GetWindowText(dialog_->GetHWND()), c.text);
    // Nothing is left to stop.
    EXPECT_FALSE(driver_->Find(u"btnStop")->IsEnabled());
  }
  RestoreProgressDialog::ShowInstance();
  EXPECT_EQ(Title(), u"正在恢复中...");
  EXPECT_TRUE(driver_->Find(u"btnStop")->IsEnabled());
}

TEST_F(RestoreProgressDialogTest, AFileNotRestoredIsToldWithItsReasonToTheEnd) {
  controller_.OnRestoreFileBegin();
  controller_.OnFileRestoreFailed(u"IMG_0001_from_the_camera.JPG", ContentError::kOtherRecord);
  controller_.OnFileRestored(u"IMG_0001_from_the_camera.JPG", -1);
  const base::string16 told = u"IMG_0001_from_the_camera.JPG恢复失败:该位置的数据属于另一个文件";
  EXPECT_EQ(Label(), told);
  controller_.OnRestoreFileBegin();
  controller_.OnFileRestored(u"b.txt", 0);
  controller_.OnRestoreFinished();
  EXPECT_EQ(Title(), u"数据恢复完成,1个文件恢复失败");
  EXPECT_EQ(Label(), told);
  // The next run tells only its own.
  controller_.OnRestoreFileBegin();
  controller_.OnFileRestored(u"c.txt", 0);
  controller_.OnRestoreFinished();
  EXPECT_EQ(Label(), u"数据恢复完成");
}

TEST_F(RestoreProgressDialogTest, ButtonsHideMinimiseTheOwnerAndStop) {
  RestoreProgressDialog::ShowInstance();
  ASSERT_TRUE(driver_->Click(u"btnClose"));
  EXPECT_FALSE(Shown());
  // Escape hides it as its close box does.
  RestoreProgressDialog::ShowInstance();
  ASSERT_TRUE(Shown());
  driver_->Key(uibase::VK_ESCAPE);
  EXPECT_FALSE(Shown());
  RestoreProgressDialog::ShowInstance();
  ASSERT_TRUE(driver_->Click(u"btnMin"));
  EXPECT_EQ(owner_.syscommands, std::vector<uibase::WPARAM>{uibase::SC_MINIMIZE});

  // Stop while the second file is written: it is finished, the three after
  // it are not restored.
  std::vector<RecoverFileInfo*> files;
  for (int i = 0; i < 5; ++i)
    files.push_back(stored_.Add(u"s" + base::ASCIIToUTF16(std::to_string(i)) + u".bin",
                                preview_test::CountingBytes(10)));
  base::ScopedTempDir folder;
  ASSERT_TRUE(folder.CreateUniqueTempDir());
  const base::FilePath restoreFolder = folder.GetPath();
  controller_.GetRestoreController()->SetFolderProvider([&] { return restoreFolder; });
  // The restore thread holds in the second file's ramp until the stop was
  // pressed. Per file: one wait before it, 101 ramp steps, one wait after.
  constexpr size_t kSecondFilesRamp = 103 + 1;
  base::WaitableEvent held(true, false);
  base::WaitableEvent pressed(true, false);
  sleeper_.onSleep = [&](size_t index) {
    if (index != kSecondFilesRamp) return;
    held.Signal();
    pressed.Wait();
  };
  // An assertion that ends the test early still lets the restore thread go
  // and end before the events it waits on.
  struct LetGo {
    base::WaitableEvent* pressed;
    RestoreController* restore;
    ~LetGo() {
      pressed->Signal();
      restore->WaitForThread();
    }
  } letGo{&pressed, controller_.GetRestoreController()};
  ASSERT_TRUE(RestoreProgressDialog::StartRestore(nullptr, files));
  RestoreProgressDialog::ShowInstance();
  ASSERT_TRUE(held.TimedWait(base::TimeDelta::FromSeconds(30)));
  ASSERT_TRUE(driver_->Click(u"btnStop"));
  EXPECT_FALSE(Shown());
  pressed.Signal();
  FinishRestore();
  EXPECT_FALSE(RestoreProgressDialog::IsRestoreRunning());
  EXPECT_EQ(dialog_->files_begun(), 2);
  EXPECT_EQ(dialog_->files_restored(), 2);
  EXPECT_EQ(dialog_->files_total(), 5);
  EXPECT_EQ(Title(), u"数据恢复完成,3个文件恢复失败");
  std::set<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(restoreFolder.value()))
    written.insert(entry.path().filename().string());
  EXPECT_EQ(written, (std::set<std::string>{"s0.bin", "s1.bin"}));
}

TEST_F(RestoreProgressDialogTest, ASecondRestoreIsRefusedUntilTheFirstHasFinished) {
  std::vector<RecoverFileInfo*> files = {stored_.Add(u"one.bin", preview_test::CountingBytes(10))};
  controller_.GetRestoreController()->SetFolderProvider([] { return base::FilePath(); });
  ASSERT_TRUE(RestoreProgressDialog::StartRestore(nullptr, files));
  EXPECT_TRUE(RestoreProgressDialog::IsRestoreRunning());
  base::string16 told;
  base::MessageLoop::current()->PostTask([&] {
    uibase::CPaintManagerUI* box = uibase::CPaintManagerUI::FromWindow(uibase::GetActiveWindow());
    ASSERT_NE(box, nullptr);
    UiDriver d(box);
    told = d.Find(u"labText")->GetText();
    d.Click(u"btnOk");
  });
  EXPECT_FALSE(RestoreProgressDialog::StartRestore(nullptr, files));
  EXPECT_EQ(told, RestoreProgressDialog::kRestoreBusyText);
  FinishRestore();
  EXPECT_FALSE(RestoreProgressDialog::IsRestoreRunning());
  // The file failed (no restore folder): the end text says so.
  EXPECT_EQ(Title(), u"数据恢复完成,1个文件恢复失败");
  EXPECT_TRUE(RestoreProgressDialog::StartRestore(nullptr, files));
  FinishRestore();
}

// A restore that cannot begin frees the window and says so.
TEST_F(RestoreProgressDialogTest, ARestoreThatCannotStartIsToldAndLeavesTheWindowFree) {
  std::vector<RecoverFileInfo*> files = {stored_.Add(u"one.bin", preview_test::CountingBytes(10))};
  // A controller without its restore engine cannot begin any restore.
  RecoverController bare;
  RestoreProgressDialog::DestroyInstance();
  ASSERT_TRUE(RestoreProgressDialog::CreateHidden(&owner_, &bare));
  for (int attempt = 0; attempt < 2; ++attempt) {
    base::string16 told;
    dialog_test::DialogTestEnv::ActOnActiveWindow(
        [&](UiDriver& d) {
          told = d.Find(u"labText")->GetText();
          d.Click(u"btnOk");
        },
        u"labText");
    EXPECT_FALSE(RestoreProgressDialog::StartRestore(nullptr, files));
    // Told that it could not start, not that another restore runs.
    EXPECT_EQ(told, RestoreProgressDialog::kRestoreStartFailedText) << attempt;
    EXPECT_FALSE(RestoreProgressDialog::IsRestoreRunning());
  }
  RestoreProgressDialog::DestroyInstance();

  // With its engine the same files are restored.
  ASSERT_TRUE(RestoreProgressDialog::CreateHidden(&owner_, &controller_));
  dialog_ = RestoreProgressDialog::GetInstance();
  driver_ = std::make_unique<UiDriver>(dialog_->GetPaintManager());
  base::ScopedTempDir folder;
  ASSERT_TRUE(folder.CreateUniqueTempDir());
  const base::FilePath restoreFolder = folder.GetPath();
  controller_.GetRestoreController()->SetFolderProvider([&] { return restoreFolder; });
  EXPECT_TRUE(RestoreProgressDialog::StartRestore(nullptr, files));
  FinishRestore();
  EXPECT_EQ(Title(), u"数据恢复完成");
  EXPECT_TRUE(std::filesystem::exists(restoreFolder.Append(std::string_view("one.bin")).value()));
}

// A restore's window shows nothing of the one before it, at its start or
// when it is shown.
TEST_F(RestoreProgressDialogTest, TheNextRestoreStartsFromAnEmptyBar) {
  base::ScopedTempDir folder;
  ASSERT_TRUE(folder.CreateUniqueTempDir());
  const base::FilePath restoreFolder = folder.GetPath();
  controller_.GetRestoreController()->SetFolderProvider([&] { return restoreFolder; });
  std::vector<RecoverFileInfo*> files = {stored_.Add(u"a.bin", preview_test::CountingBytes(10))};
  // The second restore is looked at before any of its events has run.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    RestoreProgressDialog::ShowInstance();
    ASSERT_TRUE(RestoreProgressDialog::StartRestore(nullptr, files));
    if (run == 1) {
      EXPECT_EQ(Bar(), 0);
      EXPECT_EQ(Label(), RestoreProgressDialog::kFileStarting);
      EXPECT_EQ(Title(), RestoreProgressDialog::kTitleRunning);
      // The main window shows it again when the restore-started event comes.
      RestoreProgressDialog::ShowInstance();
      EXPECT_EQ(Bar(), 0);
      EXPECT_EQ(Label(), RestoreProgressDialog::kFileStarting);
    }
    FinishRestore();
    // A whole run ends with a full bar and the end text.
    EXPECT_EQ(Bar(), 100);
    EXPECT_EQ(Label(), RestoreProgressDialog::kTitleFinished);
  }
}

TEST_F(RestoreProgressDialogTest, ShotOfARestoreInProgress) {
  RestoreProgressDialog::ShowInstance();
  controller_.OnRestoreFileBegin();
  controller_.OnRestoreProgress(u"家庭照片_2019年夏天_海边.jpg", 200, 50);
  const std::string path = preview_test::ShotPath("restore_progress.png");
  ASSERT_TRUE(uibase::test::SaveWindowPng(dialog_->GetHWND(), path));
  // The shot shows the bar a quarter full: filled at 10 % of its width, empty
  // at 90 %, on its middle row.
  uibase::CControlUI* bar = driver_->Find(u"restoreProgress");
  const uibase::RECT pos = bar->GetPos();
  const test_support::ShotImage shot = test_support::ReadShot(path);
  ASSERT_GT(shot.width, 0);
  const int row = (pos.top + pos.bottom) / 2;
  const int span = pos.right - pos.left;
  const uint32_t filled = shot.At(pos.left + span / 10, row);
  EXPECT_NE(filled, shot.At(pos.left + span * 9 / 10, row));
  EXPECT_EQ(filled, shot.At(pos.left + span / 5, row));
}

}  // namespace
}  // namespace ui
