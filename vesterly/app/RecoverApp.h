#ifndef VESTERLY_APP_RECOVERAPP_H_
#define VESTERLY_APP_RECOVERAPP_H_

#include "resource/resource_module.h"
#include "uibase/win_types.h"

namespace base {
class MessageLoop;
template <typename T>
struct DefaultSingletonTraits;
}  // namespace base

class AbstractRecoverController;

namespace ui {
class VesterlyFrame;
}

// The application: loads the skin, starts the process-wide services, shows
// the main window and runs the UI message loop until the window asks to
// quit. Workers post their results to the loop it holds; windows reach the
// engine through the controller it holds.
class RecoverApp {
 public:
  static RecoverApp* GetInstance();

  // 1 after a complete run of the loop, 0 when the skin could not be loaded.
  int Run();
  // 0, or -1 after telling the user that the skin is missing or damaged.
  int InitSkin();
  // Runs the UI loop until the quit message, then stops and joins the
  // workers and destroys the main window.
  void RunMessageLoop();
  // Settings, languages, key file, extension table and controller, in order.
  void Initialize();
  // Tells the user, over the main window, that the key file did not read as
  // a key and was moved aside (Initialize made a new one).
  void TellUnusableKeyFile();
  // Saves the settings and ends the services (after a run only).
  void Shutdown();

  void SetInstance(void* instance) { instance_ = instance; }
  uibase::HWND GetMainWindow() const { return mainWindow_; }
  base::MessageLoop* GetUiLoop() const { return uiLoop_; }
  AbstractRecoverController* GetRecoverController() const { return recoverContoller_; }
  ui::VesterlyFrame* GetMainFrame() const { return mainFrame_; }

  // Tests bring their own controller (not owned), main window (owned from
  // then on) and skin resource.
  void SetRecoverControllerForTesting(AbstractRecoverController* controller) {
    recoverContoller_ = controller;
  }
  void SetMainFrameForTesting(ui::VesterlyFrame* frame);
  using SkinSource = int (*)(int id, ResourceBlock* block);
  void SetSkinSourceForTesting(SkinSource source) { skinSource_ = source; }

 private:
  friend struct base::DefaultSingletonTraits<RecoverApp>;
  RecoverApp() = default;
  ~RecoverApp() = default;

  void* instance_ = nullptr;
  uibase::HWND mainWindow_ = nullptr;
  base::MessageLoop* uiLoop_ = nullptr;
  // Never deleted: it and what it owns live until the process ends.
  AbstractRecoverController* recoverContoller_ = nullptr;
  ui::VesterlyFrame* mainFrame_ = nullptr;
  SkinSource skinSource_ = &GetResource;
};

#endif  // VESTERLY_APP_RECOVERAPP_H_
