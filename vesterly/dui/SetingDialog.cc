/*
 * Shows the restore folder held by the profile service and lets the user change it. Browsing and
 * resetting both go through ApplyFolder, which stores and applies the path at once, so closing the
 * window has only the confirmation flag left to write.
 */
#include "dui/SetingDialog.h"

#include "Profile/ProfileService.h"
#include "uibase/edit.h"
#include "uibase/folder_browser.h"

namespace ui {

namespace {
constexpr uibase::UINT kIconResource = 108;
}

int32_t SetingDialog::ShowDialog(uibase::WindowImplBase* owner) {
  // The window object lives on the stack, so ShowModal has to block until the window is closed,
  // and OnFinalMessage must not delete the object. A failed creation also returns 1, so callers
  // cannot tell the two cases apart.
  SetingDialog dialog(owner);
  if (!dialog.Create(owner ? owner->GetHWND() : nullptr, u"SetingDialog",
                     uibase::WS_POPUP | uibase::WS_CLIPCHILDREN, uibase::WS_EX_TOOLWINDOW))
    return 1;
  dialog.CenterWindow();
  dialog.ShowModal();
  return 1;
}

SetingDialog::SetingDialog(uibase::WindowImplBase* owner) : owner_(owner) {}
SetingDialog::~SetingDialog() = default;

void SetingDialog::InitWindow() {
  SetIcon(kIconResource);
  pathEdit_ = static_cast<uibase::CEditUI*>(m_PaintManager.FindControl(u"path_edit"));
  if (pathEdit_)
    pathEdit_->SetText(ProfileService::GetInstance()->GetRestoreCachePath().AsUTF16());
  BindControlEvents();
}

uibase::LRESULT SetingDialog::HandleCustomMessage(uibase::UINT, uibase::WPARAM, uibase::LPARAM,
                                                  uibase::BOOL& bHandled) {
  // Leaves every message marked as unhandled, so normal processing goes on.
  bHandled = 0;
  return 0;
}

void SetingDialog::BindControlEvents() {
  BindClick(u"btnClose", [this](uibase::TNotifyUI&) { ConfirmAndClose(); });
  BindClick(u"btnDefault", [this](uibase::TNotifyUI&) { RestoreDefaultFolder(); });
  BindClick(u"btnOk", [this](uibase::TNotifyUI&) { ConfirmAndClose(); });
  BindClick(u"btnOpenFolder", [this](uibase::TNotifyUI&) { ChooseFolder(); });
}

void SetingDialog::ConfirmAndClose() {
  // The key string is the name under which the value is stored; respelling it would lose touch
  // with values already saved.
  ProfileService::GetInstance()->SetInteger("FristRun", 1);
  Close(0);
}

void SetingDialog::ChooseFolder() {
  base::FilePath folder;
  // The browser starts at the current folder, and cancelling changes nothing.
  if (!uibase::BrowseForFolder(m_hWnd, u"从下面目录选择为导出目录:",
                               ProfileService::GetInstance()->GetRestoreCachePath(), &folder))
    return;
  // A folder that cannot be shown in the box is not stored either.
  if (!pathEdit_ || folder.empty())
    return;
  pathEdit_->SetText(folder.AsUTF16());
  ApplyFolder(folder.AsUTF16());
}

void SetingDialog::RestoreDefaultFolder() {
  const base::string16 path = ProfileService::GetInstance()->GetDefaultRestoreCachePath().AsUTF16();
  ApplyFolder(path);
  // An empty default is still passed to ApplyFolder, but the box keeps its present text.
  if (pathEdit_ && !path.empty())
    pathEdit_->SetText(path);
}

void SetingDialog::ApplyFolder(const base::string16& path) {
  ProfileService* profile = ProfileService::GetInstance();
  // The setting is written first because the apply call takes no path of its own.
  profile->SetWideString("RestoreCachePath", path);
  profile->ApplyRestoreCachePath();
}

}  // namespace ui
