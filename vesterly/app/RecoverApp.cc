#include "app/RecoverApp.h"

#include <FreeImage.h>
#include <stdio.h>
#include <stdlib.h>

#include "base/logging.h"
#include "base/memory/singleton.h"
#include "base/message_loop/message_loop.h"
#include "base/message_loop/message_pump_dispatcher.h"
#include "base/run_loop.h"
#include "common/LanguageManager.h"
#include "controller/RecoverController.h"
#include "crashreport/crash_report.h"
#include "dui/VesterlyFrame.h"
#include "model/ContentCipher.h"
#include "model/FileExtensionManager.h"
#include "Profile/ProfileService.h"
#include "resource/resource_module.h"
#include "uibase/paint_manager.h"
#include "uibase/window_system.h"

namespace {

// The skin archive's bytes: the window library reads them for the whole run;
// released when the process ends.
struct SkinBlock {
  ResourceBlock block{nullptr, 0};
  ~SkinBlock() {
    if (block.data)
      free(block.data);
    block.data = nullptr;
    block.size = 0;
  }
};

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
  if (InitSkin() == -1)
    return 0;
  // Windows post tasks from their creation on: the loop exists first.
  base::MessageLoopForUI loop;
  mainFrame_ = new ui::VesterlyFrame();
  Initialize();

  mainWindow_ = mainFrame_->Create(nullptr, u"RecoverApp",
                                   uibase::WS_OVERLAPPEDWINDOW | uibase::WS_VISIBLE, 0);
  mainFrame_->ShowWindow(true, true);
  uibase::SetActiveWindow(mainWindow_);
  mainFrame_->CenterWindow();
  if (recoverContoller_)
    recoverContoller_->SetScanObserver(mainFrame_);

  {
    MainMessageDispatcher dispatcher;
    base::RunLoop runLoop(&dispatcher);
    uiLoop_ = &loop;
    runLoop.Run();
  }
  // No worker may post to the loop or touch the window once they are gone.
  if (recoverContoller_)
    recoverContoller_->StopWorkers();
  if (uibase::IsWindow(mainWindow_))
    uibase::DestroyWindow(mainWindow_);
  delete mainFrame_;
  mainFrame_ = nullptr;
  loop.RunUntilIdle();
  return 1;
}

int RecoverApp::InitSkin() {
  uibase::CPaintManagerUI::SetInstance(instance_);
  uibase::CPaintManagerUI::SetResourceType(uibase::UILIB_ZIPRESOURCE);
  uibase::CPaintManagerUI::SetResourcePath(uibase::CPaintManagerUI::GetInstancePath() + "skin/");
  SkinBlock& skin = skinBlock();
  if (GetResource(kSkinResourceId, &skin.block) == -1 || !skin.block.data) {
    fprintf(stderr, "资源损坏，请重新安装%s!\n", "Tolvane");
    return -1;
  }
  uibase::CPaintManagerUI::SetResourceZip(skin.block.data,
                                          static_cast<unsigned>(skin.block.size));
  return 0;
}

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
  recoverContoller_ = controller;
}

void RecoverApp::Shutdown() {
  ProfileService::GetInstance()->Save();
  FreeImage_DeInitialise();
  lang::LanguageManager::GetInstance()->Clear();
  CrashReportEnd();
}
