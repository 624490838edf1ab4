/*
 * Fills a modal window with the facts and the S.M.A.R.T. table of one disk. ShowDialog keeps the
 * dialog on the stack for as long as it is open; InitWindow looks up the tab and the two lists and
 * calls Refresh, which re-reads the disk at diskIndex_ through the controller and turns the result
 * into rows. The click handlers, bound last, only switch the tab page or close the window.
 */
#include "dui/PartitionerInfoDialog.h"

#include "Profile/ProfileService.h"
#include "controller/AbstractRecoverController.h"
#include "dui/DiskInfoRows.h"
#include "dui/ListTextRow.h"
#include "model/disklib/DiskAtaSmart.h"
#include "uibase/label.h"
#include "uibase/list.h"
#include "uibase/tab_layout.h"

namespace ui {

namespace {
constexpr uibase::UINT kIconResource = 108;
constexpr int kRowHeight = 20;
constexpr char16_t kFirstValueColor[] = u"#FF2E8B57";
constexpr char16_t kValueColor[] = u"#FF4D4D4D";
}  // namespace

int32_t PartitionerInfoDialog::ShowDialog(uibase::WindowImplBase* owner, uint32_t diskIndex,
                                          AbstractRecoverController* controller) {
  PartitionerInfoDialog dialog(owner, diskIndex, controller);
  // The result is 1 here as well as after a normal close, so it does not tell a caller whether the
  // window was shown.
  if (!dialog.Create(owner ? owner->GetHWND() : nullptr, u"PartitionerInfo",
                     uibase::WS_POPUP | uibase::WS_CLIPCHILDREN, uibase::WS_EX_TOOLWINDOW))
    return 1;
  dialog.CenterWindow();
  dialog.ShowModal();
  return 1;
}

PartitionerInfoDialog::PartitionerInfoDialog(uibase::WindowImplBase* owner, uint32_t diskIndex,
                                             AbstractRecoverController* controller)
    : owner_(owner), diskIndex_(diskIndex), controller_(controller) {}
PartitionerInfoDialog::~PartitionerInfoDialog() = default;

void PartitionerInfoDialog::InitWindow() {
  SetIcon(kIconResource);
  tabStep_ = static_cast<uibase::CTabLayoutUI*>(m_PaintManager.FindControl(u"tabStep"));
  if (tabStep_)
    tabStep_->SelectItem(0);
  listDiskBaseInfo_ = static_cast<uibase::CListUI*>(m_PaintManager.FindControl(u"listDiskBaseInfo"));
  listDiskHealth_ = static_cast<uibase::CListUI*>(m_PaintManager.FindControl(u"listDiskHealth"));
  // Refresh adds to both lists without testing them, so it runs only when both were found.
  if (listDiskBaseInfo_ && listDiskHealth_)
    Refresh();
  BindControlEvents();
}

void PartitionerInfoDialog::Refresh() {
  DiskAtaSmart* diskAta = controller_ ? controller_->GetDiskAtaSmart() : nullptr;
  // Leaves before the wait cursor is set, so there is nothing to put back. With two disks, indexes
  // 0 and 1 pass and 2 returns here.
  if (!diskAta || diskIndex_ >= diskAta->vars.size())
    return;
  const int previousCursor = uibase::SetCursor(uibase::IDC_WAIT);
  diskAta->RefreshSmart(static_cast<int32_t>(diskIndex_));
  // Bound only after RefreshSmart: a reference taken earlier would dangle if the refresh replaced
  // the elements of vars.
  const DiskSmartInfo& disk = diskAta->vars[diskIndex_];
  bool first = true;
  for (const DiskInfoRow& row : BuildDiskBaseInfoRows(disk)) {
    uibase::CListContainerElementUI* element =
        MakeTextRow(listDiskBaseInfo_, {row.name, row.value}, kRowHeight);
    // Item 1 is the value, since the row was made from name and value in that order; only the
    // first row gets kFirstValueColor.
    element->GetItemAt(1)->SetAttribute(u"textcolor", first ? kFirstValueColor : kValueColor);
    listDiskBaseInfo_->Add(element);
    first = false;
  }
  const IniDocument& names = ProfileService::GetInstance()->GetDiskDocument();
  for (const SmartAttributeRow& row : BuildSmartAttributeRows(disk, names))
    listDiskHealth_->Add(MakeTextRow(listDiskHealth_, {row.begin(), row.end()}, kRowHeight));
  uibase::SetCursor(previousCursor);
}

uibase::LRESULT PartitionerInfoDialog::HandleCustomMessage(uibase::UINT, uibase::WPARAM,
                                                           uibase::LPARAM,
                                                           uibase::BOOL& bHandled) {
  bHandled = 0;
  return 0;
}

void PartitionerInfoDialog::BindControlEvents() {
  BindClick(u"btnClose", [this](uibase::TNotifyUI&) { Close(0); });
  BindClick(u"optDiskInfo", [this](uibase::TNotifyUI&) {
    if (tabStep_)
      tabStep_->SelectItem(0);
  });
  BindClick(u"optDiskHealth", [this](uibase::TNotifyUI&) {
    if (tabStep_)
      tabStep_->SelectItem(1);
  });
}

}  // namespace ui
