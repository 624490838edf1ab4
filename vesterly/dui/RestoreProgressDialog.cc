/*
 * Runs the single restore window and keeps the account of the current restore. CreateHidden makes
 * the object, whose InitWindow registers it as the controller's observer; StartRestore then resets
 * the counters and hands over the files. From there the controller's events drive everything: each
 * begun file, progress step, success or failure updates the counters, the bar and the label, and
 * OnRestoreFinished sums them up and frees the window for the next run. The static text functions
 * take the fitting test as a parameter and touch no window.
 */
#include "dui/RestoreProgressDialog.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "base/files/file_util.h"
#include "base/strings/stringprintf.h"
#include "common/file_display_format.h"
#include "controller/AbstractRecoverController.h"
#include "dui/DuiMessageBox.h"
#include "dui/OutsideOpener.h"
#include "Profile/ProfileService.h"
#include "platform/shell_open.h"
#include "uibase/label.h"
#include "uibase/paint_manager.h"
#include "uibase/progress.h"
#include "uibase/render_engine.h"

namespace ui {

namespace {

// Owns the single object: set in CreateHidden, deleted and cleared in DestroyInstance.
RestoreProgressDialog* g_instance = nullptr;

// done / total in whole percent, truncated, in integers (no 28 for 29 %).
int Percent(uint64_t total, uint64_t done) {
  // The product is taken in 128 bits because done * 100 can exceed 64 bits. The total must not be
  // 0; both callers return early for that.
  return static_cast<int>(static_cast<unsigned __int128>(done) * 100 / total);
}

// |text| of |name|, the name cut and followed by "..." where the whole text
// does not fit: as long as the text still fits.
base::string16 WithName(const std::function<base::string16(const base::string16&)>& text,
                        const base::string16& name, const RestoreProgressDialog::Fits& fits) {
  // Without a fitting test the whole text is taken.
  base::string16 whole = text(name);
  if (!fits || fits(whole)) return whole;
  const auto cut = [&](size_t n) {
    // Never between the halves of a surrogate pair.
    if (n > 0 && n < name.size() && (name[n] & 0xFC00) == 0xDC00) --n;
    return text(name.substr(0, n) + u"...");
  };
  // Halves the range until the bounds are neighbours, relying on longer cuts being wider. With 8
  // characters of which 5 fit, it tries 4 (fits), 6 (too long) and 5 (fits), and takes 5. The cut
  // at 0 is never tested, so in a very narrow label "..." stands in for the name even if that is
  // too wide.
  size_t low = 0, high = name.size();  // cut(low) is taken, cut(high) too long
  while (high - low > 1) {
    const size_t mid = low + (high - low) / 2;
    if (fits(cut(mid)))
      low = mid;
    else
      high = mid;
  }
  return cut(low);
}

}  // namespace

RestoreProgressDialog::RestoreProgressDialog(WindowBase* owner,
                                             AbstractRecoverController* controller)
    : owner_(owner), controller_(controller) {}

RestoreProgressDialog::~RestoreProgressDialog() = default;

bool RestoreProgressDialog::CreateHidden(WindowBase* owner,
                                         AbstractRecoverController* controller) {
  if (g_instance) return false;
  g_instance = new RestoreProgressDialog(owner, controller);
  uibase::HWND hwnd = g_instance->Create(
      owner ? owner->GetHWND() : nullptr, u"RestoreProgressDialog",
      uibase::WS_POPUP | uibase::WS_CLIPCHILDREN, uibase::WS_EX_TOOLWINDOW);
  // The object stays in g_instance without a window; the GetHWND tests in ResetProgress and
  // ShowInstance cover this case.
  if (!hwnd) return false;
  uibase::ShowWindow(hwnd, uibase::SW_HIDE);
  return true;
}

RestoreProgressDialog* RestoreProgressDialog::GetInstance() { return g_instance; }

void RestoreProgressDialog::DestroyInstance() {
  RestoreProgressDialog* dialog = g_instance;
  // Cleared first, so static calls made while the window is being destroyed find no instance.
  g_instance = nullptr;
  if (!dialog) return;
  // The controller must let go of the observer before the object is deleted, or its next event
  // would reach freed memory.
  if (dialog->controller_) dialog->controller_->SetRestoreObserver(nullptr);
  if (uibase::IsWindow(dialog->GetHWND())) uibase::DestroyWindow(dialog->GetHWND());
  delete dialog;
}

void RestoreProgressDialog::ResetProgress() {
  if (!g_instance || !g_instance->GetHWND()) return;
  uibase::CPaintManagerUI* pm = g_instance->GetPaintManager();
  g_instance->title_ = static_cast<uibase::CLabelUI*>(pm->FindControl(u"mainTitle"));
  g_instance->SetTitle(kTitleRunning);
  // OnRestoreFinished disabled the button at the end of the last run.
  g_instance->EnableStop(true);
  if (g_instance->progress_) {
    g_instance->progress_->SetMaxValue(100);
    g_instance->progress_->SetMinValue(0);
    // Nothing of the last restore is shown by the next one.
    g_instance->progress_->SetValue(0);
  }
  if (g_instance->fileLabel_) g_instance->fileLabel_->SetText(kFileStarting);
}

void RestoreProgressDialog::ShowInstance() {
  if (!g_instance || !g_instance->GetHWND()) return;
  ResetProgress();
  g_instance->CenterWindow();
  g_instance->ShowWindow(true, true);
}

bool RestoreProgressDialog::StartRestore(uibase::HWND parent, std::vector<RecoverFileInfo*> files) {
  if (!g_instance || !g_instance->controller_) return false;
  if (g_instance->running_) {
    DuiMessageBox::Show(parent, kRestoreBusyText, 0);
    return false;
  }
  // Set before the controller starts: a begin event arriving while this is false would count as a
  // run from elsewhere and zero the counters.
  g_instance->running_ = true;
  g_instance->filesBegun_ = g_instance->filesRestored_ = 0;
  g_instance->lastFailure_.clear();
  // Files a stop leaves out count as not restored.
  g_instance->filesTotal_ =
      static_cast<int32_t>(files.size() - std::count(files.begin(), files.end(), nullptr));
  // The vector is moved away here, so the files had to be counted before. Null entries are left
  // out: three entries with one null give a total of 2.
  if (g_instance->controller_->StartRestore(std::move(files)) != 0) {
    // No events will come: the window is free again, and the user is told.
    g_instance->running_ = false;
    g_instance->filesTotal_ = 0;
    DuiMessageBox::Show(parent, kRestoreStartFailedText, 0);
    return false;
  }
  // A window still showing the last restore's end shows this one's start.
  ResetProgress();
  return true;
}

bool RestoreProgressDialog::IsRestoreRunning() { return g_instance && g_instance->running_; }

void RestoreProgressDialog::SetTitle(const base::string16& text) {
  if (title_) title_->SetText(text);
  // The window's own caption follows the label in the skin.
  uibase::SetWindowText(GetHWND(), text.c_str());
}

void RestoreProgressDialog::InitWindow() {
  SetIcon(108);
  if (controller_) controller_->SetRestoreObserver(this);
  uibase::CPaintManagerUI* pm = GetPaintManager();
  title_ = static_cast<uibase::CLabelUI*>(pm->FindControl(u"mainTitle"));
  SetTitle(kTitleRunning);
  // Asking for the interface by name, rather than casting the control directly, leaves the bar
  // null if the control is of another kind.
  if (uibase::CControlUI* c = pm->FindControl(u"restoreProgress"))
    progress_ = static_cast<uibase::CProgressUI*>(c->GetInterface(u"Progress"));
  if (progress_) {
    progress_->SetMaxValue(100);
    progress_->SetMinValue(0);
  }
  fileLabel_ = static_cast<uibase::CLabelUI*>(pm->FindControl(u"labFileName"));
  BindControlEvents();
}

void RestoreProgressDialog::BindControlEvents() {
  // Only hides the window; a running restore goes on and its events still arrive.
  BindClick(u"btnClose", [this](uibase::TNotifyUI&) { ShowWindow(false, true); });
  BindClick(u"btnPasue", [](uibase::TNotifyUI&) {});
  BindClick(u"btnResume", [](uibase::TNotifyUI&) {});
  BindClick(u"btnStop", [this](uibase::TNotifyUI&) {
    // running_ stays set until OnRestoreFinished comes, so a new start is refused until then.
    if (controller_) controller_->StopRestore();
    ShowWindow(false, true);
  });
  BindClick(u"btnMin", [this](uibase::TNotifyUI&) {
    // Minimizes the owner, not this window.
    if (owner_ && owner_->GetHWND())
      uibase::SendMessage(owner_->GetHWND(), uibase::WM_SYSCOMMAND, uibase::SC_MINIMIZE, 0);
  });
  BindClick(u"btnOpenFolder", [this](uibase::TNotifyUI&) { OnOpenFolder(); });
}

void RestoreProgressDialog::OnOpenFolder() {
  ProfileService* profile = ProfileService::GetInstance();
  if (!profile) return;
  const base::FilePath folder = profile->GetRestoreCachePath();
  if (folder.empty() || !base::DirectoryExists(folder)) return;
  OpenOutside(
      m_hWnd,
      [folder](plat::OpenResult result) { return plat::ShellOpen(folder, std::move(result)); },
      {u"没有找到可以打开文件夹的程序!", u"没有找到可以打开文件夹的程序!", u"打开文件夹失败!"});
}

void RestoreProgressDialog::OnRestoreFileBegin() {
  if (!running_) {  // a run not started through StartRestore
    running_ = true;
    filesTotal_ = filesBegun_ = filesRestored_ = 0;
    lastFailure_.clear();
  }
  // For a run from elsewhere filesTotal_ stays 0 and this count takes its place at the end.
  ++filesBegun_;
  if (progress_) progress_->SetValue(0);
  if (fileLabel_) fileLabel_->SetText(kFileStarting);
}

base::string16 RestoreProgressDialog::ProgressText(const base::string16& name, uint64_t total,
                                                   uint64_t done, const Fits& fits) {
  if (total == 0 || done == 0) return base::string16();
  const int percent = Percent(total, done);
  return WithName(
      [&](const base::string16& shown) {
        // Since the percentage is truncated, 999 of 1000 bytes still gives 99; the success text
        // needs done to reach total.
        if (percent < 100)
          return base::StringPrintf(u"正在恢复%s,总大小%s,已恢复%d%%", shown.c_str(),
                                    FormatFileSize(static_cast<int64_t>(total)), percent);
        return base::StringPrintf(u"文件%s恢复成功", shown.c_str());
      },
      name, fits);
}

RestoreProgressDialog::Fits RestoreProgressDialog::LabelFits() {
  uibase::CLabelUI* label = fileLabel_;
  if (!label) return nullptr;
  const uibase::RECT pad = label->GetTextPadding();
  // A label 300 wide with padding of 5 on both sides leaves 290, and a text of exactly 290 still
  // fits.
  const int width = uibase::RectWidth(label->GetPos()) - pad.left - pad.right;
  if (width <= 0) return nullptr;
  // Label and width are captured as they are now, so callers ask for a new test at each event
  // instead of keeping one.
  return [this, label, width](const base::string16& text) {
    return uibase::CRenderEngine::GetTextSize(&m_PaintManager, text, label->GetFont(),
                                              uibase::DT_SINGLELINE)
               .cx <= width;
  };
}

void RestoreProgressDialog::OnRestoreProgress(const base::string16& name, uint64_t total,
                                              uint64_t done) {
  if (total == 0 || done == 0) return;
  if (progress_) progress_->SetValue(Percent(total, done));
  if (!fileLabel_) return;
  const base::string16 text = ProgressText(name, total, done, LabelFits());
  fileLabel_->SetText(text);
  // Sets the caption directly, not through SetTitle, so the title label keeps its running text.
  uibase::SetWindowText(GetHWND(), text.c_str());
}

void RestoreProgressDialog::OnFileRestored(const base::string16&, int32_t result) {
  if (result == 0) ++filesRestored_;
}

base::string16 RestoreProgressDialog::FailedText(const base::string16& name, ContentError why,
                                                 const Fits& fits) {
  return WithName(
      [why](const base::string16& shown) {
        return base::StringPrintf(u"%s恢复失败:%s", shown.c_str(), ContentErrorText(why));
      },
      name, fits);
}

void RestoreProgressDialog::OnFileRestoreFailed(const base::string16& name, ContentError why) {
  // Kept as well as shown, because the next file's events overwrite the label; a later failure
  // replaces it.
  lastFailure_ = FailedText(name, why, LabelFits());
  if (fileLabel_) fileLabel_->SetText(lastFailure_);
}

base::string16 RestoreProgressDialog::FinishedText(int32_t total, int32_t restored) {
  if (restored >= total) return kTitleFinished;
  return base::StringPrintf(u"数据恢复完成,%d个文件恢复失败", total - restored);
}

void RestoreProgressDialog::OnRestoreFinished() {
  running_ = false;
  // The larger count covers both kinds of run. Five files handed over, two begun and restored
  // before a stop, give 5 - 2 = 3 failed; a run from elsewhere has total 0 and uses the files
  // begun.
  const base::string16 text = FinishedText(std::max(filesTotal_, filesBegun_), filesRestored_);
  SetTitle(text);
  // A failure stays told, with its reason, under the count in the title.
  if (fileLabel_) fileLabel_->SetText(lastFailure_.empty() ? text : lastFailure_);
  EnableStop(false);  // nothing left to stop
}

void RestoreProgressDialog::EnableStop(bool enable) {
  if (uibase::CControlUI* stop = GetPaintManager()->FindControl(u"btnStop"))
    stop->SetEnabled(enable);
}

}  // namespace ui
