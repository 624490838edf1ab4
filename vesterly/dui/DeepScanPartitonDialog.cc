/*
 * Lets the user pick one physical disk and turns that choice into a list of volumes for the
 * caller. Rows are filled from the controller's disk list and carry their position in it as a tag.
 * The next button reads the tag back, looks up a volume for each drive letter of the disk, and
 * starts the caller's step only if at least one was found. The results go straight into the
 * caller's vector, so that must outlive the dialog.
 */
#include "dui/DeepScanPartitonDialog.h"

#include "common/file_display_format.h"
#include "common/string_format.h"
#include "controller/AbstractRecoverController.h"
#include "dui/DuiMessageBox.h"
#include "model/PartitionerManager.h"
#include "model/disklib/DiskAtaSmart.h"
#include "uibase/label.h"
#include "uibase/list.h"

namespace ui {

namespace {

constexpr uibase::UINT kIconResource = 108;
constexpr int kDriveLetters = 26;
constexpr char16_t kNothingToScan[] = u"该磁盘上没有可以扫描的分区!";

// Mouse handling is off so that a click on the text selects the row beneath; long text ends in an
// ellipsis.
uibase::CLabelUI* RowLabel(const base::string16& text) {
  auto* label = new uibase::CLabelUI;
  label->SetText(text);
  label->SetAttribute(u"mouse", u"false");
  label->SetAttribute(u"font", u"1");
  label->SetAttribute(u"endellipsis", u"true");
  label->SetAttribute(u"textpadding", u"12,0,8,0");
  return label;
}

}  // namespace

// ShowModal returns only after closing, so the dialog can live on the stack. The result is 1 even
// when the window could not be created.
int32_t DeepScanPartitonDialog::ShowDialog(const Owner& owner) {
  DeepScanPartitonDialog dialog(owner);
  if (!dialog.Create(owner.window ? owner.window->GetHWND() : nullptr, u"DeepScanPartitonDialog",
                     uibase::WS_POPUP | uibase::WS_CLIPCHILDREN, uibase::WS_EX_TOOLWINDOW))
    return 1;
  dialog.CenterWindow();
  dialog.ShowModal();
  return 1;
}

DeepScanPartitonDialog::DeepScanPartitonDialog(const Owner& owner) : owner_(owner) {}
DeepScanPartitonDialog::~DeepScanPartitonDialog() = default;

void DeepScanPartitonDialog::InitWindow() {
  SetIcon(kIconResource);
  // Must be found before FillDiskList, which does nothing while listDisk_ is null.
  listDisk_ = static_cast<uibase::CListUI*>(m_PaintManager.FindControl(u"listDisk"));
  FillDiskList();
  BindControlEvents();
}

uibase::LRESULT DeepScanPartitonDialog::HandleCustomMessage(uibase::UINT, uibase::WPARAM,
                                                            uibase::LPARAM,
                                                            uibase::BOOL& bHandled) {
  // Zero leaves the message to further handling.
  bHandled = 0;
  return 0;
}

void DeepScanPartitonDialog::BindControlEvents() {
  BindClick(u"btnClose", [this](uibase::TNotifyUI&) { Close(0); });
  BindClick(u"btnPrev", [](uibase::TNotifyUI&) {});
  BindClick(u"btnNext", [this](uibase::TNotifyUI&) { OnBtnNext(); });
  BindClick(u"btnScan", [](uibase::TNotifyUI&) {});
  BindClick(u"btnStop", [](uibase::TNotifyUI&) {});
}

void DeepScanPartitonDialog::FillDiskList() {
  DiskAtaSmart* disks = owner_.controller ? owner_.controller->GetDiskAtaSmart() : nullptr;
  if (!disks || !listDisk_)
    return;
  for (size_t i = 0; i < disks->vars.size(); ++i) {
    const DiskSmartInfo& disk = disks->vars[i];
    auto* row = new uibase::CListContainerElementUI;
    // CollectChosenDisk uses this tag to find the disk again.
    row->SetTag(i);
    row->SetAttribute(u"height", u"30");
    row->SetAttribute(u"inset", u"1,0,0,0");
    row->Add(RowLabel(disk.PhysicalDriveId >= 0
                          ? FormatWide(u"HD%d: %s", disk.PhysicalDriveId, disk.Model.c_str())
                          : FormatWide(u"HD%s: %s ", disk.Model.c_str(), disk.Model.c_str())));
    // Dividing by 1000.0 keeps the fraction: 500107 becomes 500.107 and shows as 500.1 GB.
    row->Add(RowLabel(FormatWide(u"%.1f GB", RoundToTenth(disk.TotalDiskSize / 1000.0))));
    listDisk_->Add(row);
  }
}

void DeepScanPartitonDialog::OnBtnNext() {
  if (!listDisk_ || listDisk_->GetCurSel() < 0) {
    DuiMessageBox::Show(m_hWnd, u"请选择扫描磁盘!", 0);
    return;
  }
  if (!CollectChosenDisk()) {
    // A disk without any known volume: nothing would be scanned.
    DuiMessageBox::Show(m_hWnd, kNothingToScan, 0);
    return;
  }
  // Hides the dialog while the step runs; it closes only afterwards.
  ShowWindow(false, true);
  if (owner_.startDeepScanStep)
    owner_.startDeepScanStep();
  Close(1);
}

bool DeepScanPartitonDialog::CollectChosenDisk() {
  DiskAtaSmart* disks = owner_.controller ? owner_.controller->GetDiskAtaSmart() : nullptr;
  if (!listDisk_ || listDisk_->GetCurSel() < 0 || !disks || !owner_.chosenVolumes)
    return false;
  const size_t position = listDisk_->GetItemAt(listDisk_->GetCurSel())->GetTag();
  // The disk list is fetched anew, so a tag stored earlier may lie past its end.
  if (position >= disks->vars.size())
    return false;
  CollectDiskVolumes(static_cast<int32_t>(position));
  return !owner_.chosenVolumes->empty();
}

// Relies on CollectChosenDisk having checked the pointers and the position.
void DeepScanPartitonDialog::CollectDiskVolumes(int32_t diskPosition) {
  // Drops volumes left from an earlier choice.
  owner_.chosenVolumes->clear();
  const uint32_t letters = owner_.controller->GetDiskAtaSmart()->vars[diskPosition].DriveLetterMap;
  PartitionerManager* volumes = PartitionerManager::GetInstance();
  for (int i = 0; i < kDriveLetters; ++i) {
    // Bit 0 stands for A and bit 25 for Z: a map of 12 has bits 2 and 3 set, which leads to C and
    // D.
    if (!(letters & (1u << i)))
      continue;
    if (PartitionerInfo* volume =
            volumes->FindPartition(diskPosition, FormatWide(u"%C:\\", static_cast<char>('A' + i))))
      owner_.chosenVolumes->push_back(volume);
  }
}

}  // namespace ui
