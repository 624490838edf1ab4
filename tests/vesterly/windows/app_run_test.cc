// The application's start and end around the main window: a missing or
// damaged skin, and leaving while a scan runs.
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/RecoverApp.h"
#include "base/files/file_path.h"
#include "base/message_loop/message_loop.h"
#include "base/strings/utf_string_conversions.h"
#include "controller/RecoverController.h"
#include "controller/ScanController.h"
#include "dui/VesterlyFrame.h"
#include "main_window_fixture.h"
#include "model/AbstractFileSystemModeler.h"
#include "model/ContentCipher.h"
#include "resource/resource_module.h"
#include "uibase/window_system.h"
#include "tests/support/wait_until.h"

namespace windows_test {
namespace {

constexpr char16_t kSkinDamaged[] = u"资源损坏，请重新安装Tolvane!";
constexpr char16_t kBusyQuestion[] = u"正在扫描或恢复数据，确定要退出吗?";

// Skin sources: none, bytes that are no archive, an archive without the
// main window's layout (an empty zip), and the program's own.
int NoSkin(int, ResourceBlock*) {
  return -1;
}

int FillBlock(ResourceBlock* block, const void* bytes, size_t size) {
  block->data = static_cast<uint8_t*>(malloc(size));
  memcpy(block->data, bytes, size);
  block->size = size;
  return 0;
}

int GarbageSkin(int, ResourceBlock* block) {
  static const char kBytes[] = "this is not a zip archive";
  return FillBlock(block, kBytes, sizeof(kBytes));
}

int EmptyArchiveSkin(int, ResourceBlock* block) {
  // The end-of-central-directory record of an archive without entries.
  static const uint8_t kBytes[22] = {0x50, 0x4b, 0x05, 0x06};
  return FillBlock(block, kBytes, sizeof(kBytes));
}

using AppRunTest = MainWindowTest;

TEST_F(AppRunTest, AMissingOrDamagedSkinIsToldInABoxThatNeedsNoSkin) {
  RecoverApp* app = RecoverApp::GetInstance();
  struct Case {
    const char* what;
    RecoverApp::SkinSource source;
    int result;
  } cases[] = {
      {"missing", &NoSkin, -1},
      {"not an archive", &GarbageSkin, -1},
      {"no main window layout", &EmptyArchiveSkin, -1},
      {"the program's own", &GetResource, 0},
  };
  for (const Case& c : cases) {
    app->SetSkinSourceForTesting(c.source);
    int result = 1;
    const base::string16 texts = AnswerBoxes([&] { result = app->InitSkin(); }, u"btnOk",
                                             [&](uibase::test::UiDriver& box) {
                                               if (c.source == &NoSkin)
                                                 Shot("skin_damaged", box.hwnd());
                                             });
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(texts, c.result == 0 ? u"" : kSkinDamaged) << c.what;
  }
}

// A reader that scans until it is told to stop, as a long scan would.
class EndlessModeler : public AbstractFileSystemModeler {
 public:
  EndlessModeler(std::atomic<bool>* scanning, std::atomic<bool>* stopped)
      : scanning_(scanning), stopped_(stopped) {}
  int Open() override { return 1; }
  int64_t Scan(PartitionerInfo*, const std::atomic<uint32_t>* stopFlag, base::WaitableEvent*,
               const FileFoundCallback&, const ScanProgressCallback&) override {
    scanning_->store(true);
    while (!stopFlag->load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stopped_->store(true);
    return 0;
  }
  int Extract(const RecoverFileInfo*, const base::string16&, int*,
              const ExtractProgressCallback&) override {
    return -1;
  }
  void Close() override {}

 private:
  std::atomic<bool>* scanning_;
  std::atomic<bool>* stopped_;
};

TEST_F(AppRunTest, LeavingDuringAScanAsksAndOnYesEndsTheLoopAfterTheScanStopped) {
  std::atomic<bool> scanning{false}, stopped{false};
  controller_->GetScanController()->SetModelerFactory(
      [&](PartitionerInfo*, bool) { return new EndlessModeler(&scanning, &stopped); });
  OpenWindow();
  SelectRow(3);
  driver().Click(u"btnNext");
  driver().Click(u"btnNext");
  driver().Click(u"btnStartScan");
  test_support::WaitUntil([&] { return scanning.load(); });
  ASSERT_TRUE(scanning.load());
  env_->RunUntilIdle();
  ASSERT_TRUE(controller_->IsBusy());

  // No: the scan and the program go on.
  EXPECT_EQ(AnswerBoxes([&] { driver().Click(u"btnClose"); }, u"btnCancel",
                        [&](uibase::test::UiDriver& box) { Shot("exit_while_busy", box.hwnd()); }),
            kBusyQuestion);
  EXPECT_FALSE(TakeQuit());
  EXPECT_TRUE(controller_->IsBusy());
  EXPECT_FALSE(stopped.load());

  // Yes, through the program's own loop: it ends, and the scan has been
  // stopped and joined and the window destroyed before it returns.
  RecoverApp* app = RecoverApp::GetInstance();
  const uibase::HWND window = frame()->GetHWND();
  app->SetMainFrameForTesting(frame_.release());
  base::MessageLoop::current()->PostTask([&] { driver().Click(u"btnClose"); });
  EXPECT_EQ(AnswerBoxes([&] { app->RunMessageLoop(); }, u"btnOk"), kBusyQuestion);
  EXPECT_TRUE(stopped.load());
  EXPECT_FALSE(controller_->IsBusy());
  EXPECT_FALSE(uibase::IsWindow(window));
  EXPECT_EQ(app->GetMainFrame(), nullptr);
  EXPECT_TRUE(TakeQuit());
}

TEST_F(AppRunTest, AKeyFileThatDoesNotReadAsAKeyIsToldOnce) {
  const std::string user = work_ + "/user";
  ASSERT_TRUE(std::filesystem::create_directories(user + "/data"));
  std::ofstream(user + "/data/locales.dat") << "cut short";
  ContentCipher::Get()->LoadOrCreateKeyFile(base::FilePath(user));
  RecoverApp* app = RecoverApp::GetInstance();
  app->SetMainFrameForTesting(nullptr);
  const base::string16 told = AnswerBoxes([&] { app->TellUnusableKeyFile(); }, u"btnOk");
  EXPECT_NE(told.find(u"密钥文件无法读取"), base::string16::npos) << base::UTF16ToUTF8(told);
  EXPECT_NE(told.find(base::UTF8ToUTF16(user + "/data/locales.dat.bad")), base::string16::npos)
      << base::UTF16ToUTF8(told);
  EXPECT_EQ(AnswerBoxes([&] { app->TellUnusableKeyFile(); }, u"btnOk"), u"");

  // A key file that reads as a key is not told.
  ContentCipher::Get()->LoadOrCreateKeyFile(base::FilePath(user));
  EXPECT_EQ(AnswerBoxes([&] { app->TellUnusableKeyFile(); }, u"btnOk"), u"");
}

}  // namespace
}  // namespace windows_test
