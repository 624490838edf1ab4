#ifndef VESTERLY_DUI_RESTOREPROGRESSDIALOG_H_
#define VESTERLY_DUI_RESTOREPROGRESSDIALOG_H_

#include <cstdint>
#include <functional>
#include <vector>

#include "base/strings/string16.h"
#include "dui/VesterlyBaseWindow.h"

class AbstractRecoverController;
class RecoverFileInfo;

namespace uibase {
class CLabelUI;
class CProgressUI;
}  // namespace uibase

namespace ui {

// The one modeless window that follows restores ("RestoreProgressDialog.xml").
// Made hidden once by the main window, it is the controller's restore
// observer, shown at each restore start and hidden by its close button. The
// object stays when its window goes (until DestroyInstance).
class RestoreProgressDialog : public VesterlyBaseWindow {
 public:
  // Whether a text fits the file label's line (none: every text does).
  using Fits = std::function<bool(const base::string16&)>;
  static constexpr const char16_t* kTitleRunning = u"正在恢复中...";
  static constexpr const char16_t* kTitleFinished = u"数据恢复完成";
  static constexpr const char16_t* kFileStarting = u"开始恢复数据...";
  static constexpr const char16_t* kRestoreBusyText =
      u"正在恢复数据,请等待本次恢复完成后再开始新的恢复。";
  static constexpr const char16_t* kRestoreStartFailedText = u"无法开始恢复数据,请稍后重试。";

  // Makes the single window, hidden, with |owner| as parent; it registers
  // with |controller| (may be null). False when it exists already or its
  // window could not be made.
  static bool CreateHidden(WindowBase* owner, AbstractRecoverController* controller);
  static RestoreProgressDialog* GetInstance();
  // Resets the titles, the bar and the file label of the single window.
  static void ResetProgress();
  // Resets, centres and shows the single window (when it has one).
  static void ShowInstance();
  // Closes and deletes the single window (at the process's end).
  static void DestroyInstance();

  // Starts a restore of |files| through the controller, unless a restore
  // still runs: then the user is told so (a message box over |parent|) and
  // false is returned. A restore the controller could not begin is told the
  // same way and leaves the window free. False also without a window or a
  // controller.
  static bool StartRestore(uibase::HWND parent, std::vector<RecoverFileInfo*> files);
  // A restore was started and has not finished yet.
  static bool IsRestoreRunning();

  // Files handed to the current (or last) run, files begun and files
  // written in it.
  int32_t files_total() const { return filesTotal_; }
  int32_t files_begun() const { return filesBegun_; }
  int32_t files_restored() const { return filesRestored_; }

  // The label's text for a progress event (empty when nothing changes). The
  // name is cut, and followed by "...", only as far as |fits| needs.
  static base::string16 ProgressText(const base::string16& name, uint64_t total, uint64_t done,
                                     const Fits& fits = nullptr);
  // "数据恢复完成" when all |total| files were written, else how many were not.
  static base::string16 FinishedText(int32_t total, int32_t restored);
  // The label's text for a file that was not restored, and why; the name cut
  // as in the progress.
  static base::string16 FailedText(const base::string16& name, ContentError why,
                                   const Fits& fits = nullptr);

 protected:
  RestoreProgressDialog(WindowBase* owner, AbstractRecoverController* controller);
  ~RestoreProgressDialog() override;

  const char16_t* GetWindowClassName() const override { return u"RestoreProgressDialog"; }
  void InitWindow() override;
  base::string16 GetSkinFile() override { return u"RestoreProgressDialog.xml"; }
  void BindControlEvents() override;

  void OnRestoreFileBegin() override;
  void OnRestoreProgress(const base::string16& name, uint64_t total, uint64_t done) override;
  void OnFileRestored(const base::string16& name, int32_t result) override;
  void OnFileRestoreFailed(const base::string16& name, ContentError why) override;
  void OnRestoreFinished() override;

 private:
  void SetTitle(const base::string16& text);
  void EnableStop(bool enable);
  void OnOpenFolder();
  // Whether a text fits the file label's line as it is laid out now.
  Fits LabelFits();

  WindowBase* owner_;
  AbstractRecoverController* controller_;
  uibase::CLabelUI* title_ = nullptr;
  uibase::CLabelUI* fileLabel_ = nullptr;
  uibase::CProgressUI* progress_ = nullptr;
  bool running_ = false;
  // 0 for a run not started through StartRestore: its begun files count.
  int32_t filesTotal_ = 0;
  int32_t filesBegun_ = 0;
  int32_t filesRestored_ = 0;
  // The label's text for the last file not restored in this run.
  base::string16 lastFailure_;
};

}  // namespace ui

#endif  // VESTERLY_DUI_RESTOREPROGRESSDIALOG_H_
