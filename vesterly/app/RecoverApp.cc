/*
 * Takes the program from an empty process to a running main window and back. Run opens the skin,
 * creates the frame object, starts the services, creates the window and stays in RunMessageLoop
 * until the loop ends. The controller gets the frame as its scan observer and loses it before the
 * frame is deleted, because both are reached through pointers held here. Shutdown is a separate
 * last step for the caller.
 */
#include "app/RecoverApp.h"

#include <FreeImage.h>
#include <stdio.h>
#include <stdlib.h>

#include "base/logging.h"
#include "base/memory/singleton.h"
#include "base/message_loop/message_loop.h"
#include "base/message_loop/message_pump_dispatcher.h"
#include "base/run_loop.h"
#include "base/strings/stringprintf.h"
#include "base/strings/utf_string_conversions.h"
#include "common/LanguageManager.h"
#include "controller/RecoverController.h"
#include "crashreport/crash_report.h"
#include "dui/DuiMessageBox.h"
#include "dui/VesterlyFrame.h"
#include "model/ContentCipher.h"
#include "model/FileExtensionManager.h"
#include "Profile/ProfileService.h"
#include "resource/resource_module.h"
#include "uibase/paint_manager.h"
#include "uibase/plain_message_box.h"
#include "uibase/skin_resources.h"
#include "uibase/window_system.h"

namespace {

// The skin archive's bytes: the window library reads them for the whole run;
// released when the process ends.
struct SkinBlock {
  ResourceBlock block{nullptr, 0};
  ~SkinBlock() { Release(); }
  // The memory is given back with free(), so a skin source must hand over a block that free()
  // accepts. Clearing the pointer lets the destructor run after an explicit Release.
  void Release() {
    if (block.data)
      free(block.data);
    block.data = nullptr;
    block.size = 0;
  }
};

constexpr char kMainLayout[] = "mainframe.xml";

// Built on first use and destroyed at process exit, so the bytes outlast Run and the windows it
// deletes.
SkinBlock& skinBlock() {
  static SkinBlock skin;
  return skin;
}

// Offers each message of the loop to the window library first, then
// translates and dispatches what it did not consume. Never ends the loop.
class MainMessageDispatcher : public base::MessagePumpDispatcher {
 public:
  bool Dispatch(const base::NativeEvent& event) override {
    const uibase::MSG* msg = static_cast<const uibase::MSG*>(event);
    if (!uibase::CPaintManagerUI::TranslateMessage(msg)) {
      uibase::TranslateMessage(msg);
      uibase::DispatchMessage(msg);
    }
    return true;
  }
};

}  // namespace

// static
RecoverApp* RecoverApp::GetInstance() {
  return base::Singleton<RecoverApp>::get();
}

int RecoverApp::Run() {
  // Windows post tasks from their creation on, the skin's message box too:
  // the loop exists first.
  base::MessageLoopForUI loop;
  // Services and frame do not exist yet, so there is nothing to undo here.
  if (InitSkin() == -1)
    return 0;
  mainFrame_ = new ui::VesterlyFrame();
  // Comes before Create, so settings, texts and the controller are in place when the window is
  // built.
  Initialize();

  mainWindow_ = mainFrame_->Create(nullptr, u"RecoverApp",
                                   uibase::WS_OVERLAPPEDWINDOW | uibase::WS_VISIBLE, 0);
  mainFrame_->ShowWindow(true, true);
  uibase::SetActiveWindow(mainWindow_);
  mainFrame_->CenterWindow();
  if (recoverContoller_)
    recoverContoller_->SetScanObserver(mainFrame_);
  // Initialize met the key file problem before there was a window; the message boxes need one as
  // their owner.
  TellUnusableKeyFile();

  RunMessageLoop();
  // Runs tasks still queued when the loop ended, while |loop| exists. They find GetMainFrame()
  // null by now.
  loop.RunUntilIdle();
  return 1;
}

void RecoverApp::RunMessageLoop() {
  {
    // Declared before the run loop, which keeps its address, and so destroyed after it.
    MainMessageDispatcher dispatcher;
    base::RunLoop runLoop(&dispatcher);
    uiLoop_ = base::MessageLoop::current();
    runLoop.Run();
  }
  // No worker may post to the loop or touch the window once they are gone,
  // and what they posted before must not reach the deleted window.
  if (recoverContoller_) {
    // The workers are joined first, so none is inside a call to the observer when it is cleared.
    recoverContoller_->StopWorkers();
    recoverContoller_->SetScanObserver(nullptr);
  }
  // Closing the window may already have destroyed it, hence the test. The frame object goes after
  // its window, since destroying the window may still send it messages.
  if (uibase::IsWindow(mainWindow_))
    uibase::DestroyWindow(mainWindow_);
  delete mainFrame_;
  mainFrame_ = nullptr;
}

// The handle is read once, here, so the frame needs its window before this call.
void RecoverApp::SetMainFrameForTesting(ui::VesterlyFrame* frame) {
  mainFrame_ = frame;
  mainWindow_ = frame ? frame->GetHWND() : nullptr;
}

int RecoverApp::InitSkin() {
  uibase::CPaintManagerUI::SetInstance(instance_);
  uibase::CPaintManagerUI::SetResourceType(uibase::UILIB_ZIPRESOURCE);
  uibase::CPaintManagerUI::SetResourcePath(uibase::CPaintManagerUI::GetInstancePath() + "skin/");
  SkinBlock& skin = skinBlock();
  // Frees the block of an earlier call before the source overwrites the pointer to it.
  skin.Release();
  // A damaged archive may not open, or may lack the main window's layout.
  std::string mainLayout;
  // The tests run left to right: the archive is opened only with bytes in hand, and the layout is
  // read only from an opened archive. The layout text itself is dropped; reading it is the test.
  if (skinSource_(kSkinResourceId, &skin.block) == -1 || !skin.block.data ||
      !uibase::CPaintManagerUI::SetResourceZip(skin.block.data,
                                               static_cast<unsigned>(skin.block.size)) ||
      !uibase::SkinResources::Read(std::string(kMainLayout), &mainLayout)) {
    const base::string16 text = base::StringPrintf(u"资源损坏，请重新安装%s!", u"Tolvane");
    fprintf(stderr, "%s\n", base::UTF16ToUTF8(text).c_str());
    // The skin is what failed, so the message cannot rely on a skinned box.
    uibase::ShowPlainMessageBox(uibase::GetActiveWindow(), text, u"Error");
    return -1;
  }
  return 0;
}

// The profile comes before the key file, which is kept in the user folder the profile sets up.
void RecoverApp::Initialize() {
  CrashReportInit("1.1.0.1", 0);
  FreeImage_Initialise(FALSE);
  ProfileService* profile = ProfileService::GetInstance();
  profile->Init();
  lang::LanguageManager::GetInstance()->Load();
  if (ContentCipher* cipher = ContentCipher::Get())
    cipher->LoadOrCreateKeyFile(profile->GetUserFolder());
  FileExtensionManager::GetInstance()->Load();
  RecoverController* controller = new RecoverController();
  controller->Init();
  // Stored after Init, so GetRecoverController does not hand out a controller that is still being
  // set up.
  recoverContoller_ = controller;
}

void RecoverApp::TellUnusableKeyFile() {
  ContentCipher* cipher = ContentCipher::Get();
  base::FilePath keptAs;
  if (!cipher)
    return;
  if (!cipher->TakeUnusableKeyFile(&keptAs)) {
    // A key held only in memory is gone at exit, and with it the means to read what was saved
    // under it.
    if (cipher->HasKey() && !cipher->KeySaved())
      ui::DuiMessageBox::Show(mainWindow_,
                              u"密钥文件无法保存。本次扫描保存的数据以后将无法读取，"
                              u"也无法导出数据。",
                              0);
    return;
  }
  // An empty |keptAs| means the old file could not be moved aside, which also kept the new key
  // from being saved.
  const base::string16 kept =
      keptAs.empty() ? base::string16(u"无法移开该文件，新密钥未能保存")
                     : base::StringPrintf(u"原文件已改名为 %s 保留",
                                          base::UTF8ToUTF16(keptAs.value()).c_str());
  ui::DuiMessageBox::Show(mainWindow_,
                          base::StringPrintf(u"密钥文件无法读取(%s)，已生成新的密钥。"
                                             u"用原密钥保存的扫描数据将无法读取。",
                                             kept.c_str()),
                          0);
}

// Settings are saved while the other services are still up, and crash reporting ends last so that
// it covers the steps before it.
void RecoverApp::Shutdown() {
  ProfileService::GetInstance()->Save();
  FreeImage_DeInitialise();
  lang::LanguageManager::GetInstance()->Clear();
  CrashReportEnd();
}
