/*
 * Fills the disk list and turns the selected row back into what a scan needs. RefreshForMode
 * empties the list and builds the rows for the window's mode and the recovery mode; they all go
 * through AddRow, which tags the row with a RowRecord owned by records_. GetSelection reads that
 * tag to set the scope and append volumes. Building a volume row also writes the size texts into
 * its PartitionerInfo, where the result page reads them for its caption. InitWidget has to run
 * first, since it finds the controls and binds the clicks.
 */
#include "dui/WizardModeDiskListWidget.h"

#include "app/RecoverApp.h"
#include "base/strings/stringprintf.h"
#include "common/file_display_format.h"
#include "controller/AbstractRecoverController.h"
#include "dui/DeepScanPartitonDialog.h"
#include "dui/PartitionerInfoDialog.h"
#include "dui/ScanParams.h"
#include "dui/VesterlyFrame.h"
#include "model/PartitionerManager.h"
#include "model/VolumeFileSystemName.h"
#include "model/disklib/DiskAtaSmart.h"
#include "platform/storage/volumes.h"
#include "uibase/list.h"
#include "uibase/menu.h"

namespace ui {

namespace {

// The icons are 17 by 17 pixels drawn from y 7 to 24, so a row 30 high leaves 7 pixels above them
// and 6 below.
constexpr char16_t kDesktopIcon[] = u"file='wizardbar\\ico_desktop.png' dest='0,7,17,24'";
constexpr char16_t kRecycleIcon[] = u"file='wizardbar\\icon_recyclebin.png' dest='0,7,17,24'";
constexpr char16_t kDiskIcon[] = u"file='wizardbar\\ico_disk.png' dest='0,7,17,24'";
constexpr char16_t kVolumeIcon[] = u"file='wizardbar\\ico_part.png' dest='0,7,17,24'";
constexpr char16_t kSystemVolumeIcon[] = u"file='wizardbar\\ico_sys_part.png' dest='0,7,17,24'";
constexpr char16_t kInfoImage[] =
    u"file='wizardbar\\btn_part_info.png' source='0,0,17,17' dest='0,5,17,22'";

uibase::CControlUI* Icon(const base::string16& image) {
  auto* icon = new uibase::CControlUI();
  icon->SetAttribute(u"bkimage", image);
  // The picture is 17 wide, which leaves a gap of 8 before the next column.
  icon->SetAttribute(u"width", u"25");
  return icon;
}

uibase::CControlUI* Text(base::string16 text, const char16_t* width) {
  // The texts end in a line break; a one-line label shows none.
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r'))
    text.pop_back();
  auto* label = new uibase::CLabelUI();
  label->SetAttribute(u"text", text);
  // The label takes no mouse input, so that a click on the text counts for the row under it.
  label->SetAttribute(u"mouse", u"false");
  label->SetAttribute(u"font", u"1");
  // A null |width| leaves the attribute unset, as AddVolumeRow wants for its last column.
  if (width)
    label->SetAttribute(u"width", width);
  return label;
}

uibase::CControlUI* Spacer(const char16_t* width) {
  auto* spacer = new uibase::CControlUI();
  spacer->SetAttribute(u"width", width);
  return spacer;
}

uibase::CListContainerElementUI* NewRow(const char16_t* inset) {
  auto* row = new uibase::CListContainerElementUI();
  row->SetAttribute(u"height", u"30");
  row->SetAttribute(u"inset", inset);
  return row;
}

// "%.1f GB\r\n" of whole mebibytes.
base::string16 GigabyteText(uint64_t bytes) {
  // The shift drops what is below one mebibyte before the division by 1024. For example,
  // 500107862016 bytes give 476940, then about 465.76, shown as "465.8 GB".
  return base::StringPrintf(u"%.1f GB\r\n",
                            RoundToTenth(static_cast<double>(bytes >> 20) * (1.0 / 1024)));
}

// The text of a size that cannot be known.
constexpr char16_t kUnknownSizeText[] = u"未知\r\n";

AbstractRecoverController* Controller() {
  return RecoverApp::GetInstance()->GetRecoverController();
}

}  // namespace

WizardModeDiskListWidget::WizardModeDiskListWidget(WindowBase* owner,
                                                   uibase::CPaintManagerUI* paintManager)
    : BaseWidget(owner, paintManager) {}

WizardModeDiskListWidget::~WizardModeDiskListWidget() {
  delete diskMenu_;
}

bool WizardModeDiskListWidget::IsWizardMode() const {
  // An owner that is not a VesterlyFrame counts as wizard mode.
  auto* frame = dynamic_cast<VesterlyFrame*>(owner_);
  return !frame || frame->GetMode() != VesterlyFrame::kStandardMode;
}

void WizardModeDiskListWidget::InitWidget() {
  uibase::CControlUI* list = paintManager_->FindControl(u"listDisk");
  // When no list is found, RefreshForMode does nothing and GetSelection returns -1.
  listDisk_ = list ? static_cast<uibase::CListUI*>(list->GetInterface(u"List")) : nullptr;
  verDisk_ = paintManager_->FindControl(u"verDisk");
  verLostPart_ = paintManager_->FindControl(u"verLostPart");
  wizdStepDisk_ = paintManager_->FindControl(u"wizdStepDisk");
  layoutDeviceTitle_ = paintManager_->FindControl(u"layoutDeviceTitle");
  layoutLostPartTitle_ = paintManager_->FindControl(u"layoutLostPartTitle");
  layoutListDisk_ = paintManager_->FindControl(u"layoutListDisk");
  layoutUDiskHint_ = paintManager_->FindControl(u"layoutUDiskHint");
  if (layoutUDiskHint_)
    layoutUDiskHint_->SetVisible(false);

  RefreshForMode();

  // The handlers capture this page and stay in the owner's event table, so the page must live as
  // long as the owner delivers clicks. A second InitWidget would only append bindings that never
  // run, because the first match for a name wins.
  owner_->BindClick(u"deviceBtn", [this](uibase::TNotifyUI&) {
    deviceExpanded_ = !deviceExpanded_;
    if (verDisk_)
      verDisk_->SetVisible(deviceExpanded_);
  });
  owner_->BindClick(u"lostPartBtn", [this](uibase::TNotifyUI&) {
    lostPartExpanded_ = !lostPartExpanded_;
    if (verLostPart_)
      verLostPart_->SetVisible(lostPartExpanded_);
  });
  // The info buttons of all disk rows share this name, so one binding serves them and the sender's
  // tag tells which disk is meant.
  owner_->BindClick(u"btnParttionInfo", [this](uibase::TNotifyUI& msg) {
    const int32_t diskIndex = msg.pSender ? static_cast<int32_t>(msg.pSender->GetTag()) : -1;
    if (diskIndex == -1)
      return;
    PartitionerInfoDialog::ShowDialog(owner_, static_cast<uint32_t>(diskIndex), Controller());
  });
  owner_->BindClick(u"btnDeepScanPart", [this](uibase::TNotifyUI&) {
    auto* frame = dynamic_cast<VesterlyFrame*>(owner_);
    if (!frame)
      return;
    // The dialog gets the address of the frame's own volume list, not a copy, and a callback that
    // starts the deep scan step on the frame.
    DeepScanPartitonDialog::ShowDialog({frame, Controller(), &frame->GetVolumes(),
                                        [frame] { frame->StartDeepScanStep(); }});
  });
  owner_->BindClick(u"BtnExpDiskMenu", [this](uibase::TNotifyUI&) { ShowDiskMenu(); });
}

void WizardModeDiskListWidget::AddRow(uibase::CControlUI* row, std::unique_ptr<RowRecord> record) {
  // The tag is a bare pointer to the record. It stays valid when records_ grows, because moving a
  // unique_ptr does not move the object it owns. |listDisk_| is not tested here: RefreshForMode
  // returns before any row is built when it is null.
  row->SetTag(reinterpret_cast<uintptr_t>(record.get()));
  records_.push_back(std::move(record));
  listDisk_->Add(row);
}

void WizardModeDiskListWidget::AddSpecialRow(int32_t kind, const char16_t* icon,
                                             const base::string16& text) {
  auto record = std::make_unique<RowRecord>();
  record->kind = kind;
  record->diskIndex = 0;
  // Desktop and recycle bin carry the first disk partition as their volume; GetSelection tells
  // them apart from a plain volume by the scope.
  record->volume = PartitionerManager::GetInstance()->GetFirstDiskPartition();
  auto* row = NewRow(u"40,0,0,0");
  row->Add(Icon(icon));
  row->Add(Text(text, u"300"));
  row->Add(Spacer(u"20"));
  AddRow(row, std::move(record));
}

void WizardModeDiskListWidget::AddDiskRow(int32_t diskIndex, const base::string16& text) {
  auto record = std::make_unique<RowRecord>();
  record->kind = RowRecord::kDisk;
  record->diskIndex = diskIndex;
  auto* row = NewRow(u"40,0,0,0");
  row->Add(Icon(kDiskIcon));
  row->Add(Text(text, u"300"));
  row->Add(Spacer(u"20"));
  auto* info = new uibase::CButtonUI();
  info->SetName(u"btnParttionInfo");
  info->SetToolTip(u"详细信息");
  // This tag is the disk's index, unlike the row's own tag, which is a record pointer. The click
  // handler in InitWidget reads it back.
  info->SetTag(static_cast<uintptr_t>(diskIndex));
  for (const char16_t* attr : {u"normalimage", u"hotimage", u"pushedimage"})
    info->SetAttribute(attr, kInfoImage);
  info->SetAttribute(u"cursor", u"hand");
  info->SetAttribute(u"width", u"17");
  info->SetAttribute(u"height", u"30");
  row->Add(info);
  AddRow(row, std::move(record));
}

void WizardModeDiskListWidget::AddVolumeRows(int32_t diskIndex, uint32_t driveLetters) {
  for (int bit = 0; bit < 26; ++bit) {
    // Bit 0 stands for A, bit 1 for B and so on. A map of 0xC has bits 2 and 3 set and gives the
    // roots "C:\" and "D:\"; bits above 25 are ignored.
    if (!(driveLetters & (1u << bit)))
      continue;
    const base::string16 root = base::StringPrintf(u"%c:\\", static_cast<char16_t>(u'A' + bit));
    // A letter without a known partition yields null, which AddVolumeRow skips.
    AddVolumeRow(diskIndex, PartitionerManager::GetInstance()->FindPartition(diskIndex, root));
  }
}

void WizardModeDiskListWidget::AddRemovableVolumeRows(const std::vector<base::string16>& roots) {
  // The disk list holds fixed disks only: the volumes of removable drives get
  // records of no disk, made once and kept like every volume record.
  PartitionerManager* manager = PartitionerManager::GetInstance();
  for (const base::string16& root : roots) {
    // Looked up before one is made, since this runs again at each refresh and would otherwise add
    // the same drive twice.
    PartitionerInfo* volume = manager->FindPartition(-1, root);
    if (!volume) {
      volume = new PartitionerInfo();
      // The name is the root without its backslash: "E:\" becomes "E:".
      volume->SetName(root.substr(0, 2));
      volume->SetRootPath(root);
      volume->SetFileSystemType(GetVolumeFileSystemType(root));
      manager->AddPartition(volume);
    }
    AddVolumeRow(-1, volume);
  }
}

void WizardModeDiskListWidget::AddVolumeRow(int32_t diskIndex, PartitionerInfo* volume) {
  if (!volume)
    return;
  const bool wizard = IsWizardMode();
  const base::string16 root = volume->GetRootPath();
  const base::string16 name = u"本地磁盘(" + root + u")";
  // A volume whose free space cannot be known still shows its size.
  base::string16 totalText = kUnknownSizeText, freeText = kUnknownSizeText;
  uint64_t freeToCaller = 0, total = 0, totalFree = 0;
  if (plat::GetDiskFreeSpaceEx(root, &freeToCaller, &total, &totalFree)) {
    totalText = GigabyteText(total);
    // The free column shows the volume's whole free space, not the share open to the caller.
    freeText = GigabyteText(totalFree);
  } else if (plat::GetVolumeSize(root, &total)) {
    // Known from its extent, without opening it (that needs root).
    totalText = GigabyteText(total);
  }
  // The texts are kept on the volume for BuildVolumeCaption of the result page, which strips their
  // line breaks. They are as fresh as the last time this row was built.
  volume->SetTotalSizeText(totalText);
  volume->SetFreeSizeText(freeText);

  auto record = std::make_unique<RowRecord>();
  record->kind = RowRecord::kVolume;
  record->diskIndex = diskIndex;
  record->volume = volume;
  // In wizard mode the volume icon starts at 40 + 25 = 65, which indents it under its disk's icon
  // at 40. The wider name column of standard mode makes up for the missing indent: the file system
  // column starts at 375 in wizard mode and 376 in standard mode.
  auto* row = NewRow(wizard ? u"40,0,0,0" : u"1,0,0,0");
  row->Add(Spacer(wizard ? u"25" : u"5"));
  row->Add(Icon(IsSystemDriveRoot(root) ? kSystemVolumeIcon : kVolumeIcon));
  row->Add(Text(name, wizard ? u"285" : u"345"));
  row->Add(Text(VolumeFileSystemName(*volume), wizard ? u"205" : u"190"));
  row->Add(Text(totalText, u"115"));
  row->Add(Text(freeText, nullptr));
  AddRow(row, std::move(record));
}

void WizardModeDiskListWidget::AddAllVolumeRows() {
  AbstractRecoverController* controller = Controller();
  DiskAtaSmart* disks = controller ? controller->GetDiskAtaSmart() : nullptr;
  if (!disks)
    return;
  // The position in |vars| serves as the disk index throughout: for partition lookups, row records
  // and the info button.
  for (size_t i = 0; i < disks->vars.size(); ++i)
    AddVolumeRows(static_cast<int32_t>(i), disks->vars[i].DriveLetterMap);
}

void WizardModeDiskListWidget::BuildWizardList() {
  AddSpecialRow(RowRecord::kDesktop, kDesktopIcon, u"桌面");
  AddSpecialRow(RowRecord::kRecycleBin, kRecycleIcon, u"回收站");
  AbstractRecoverController* controller = Controller();
  DiskAtaSmart* disks = controller ? controller->GetDiskAtaSmart() : nullptr;
  if (!disks)
    return;
  for (size_t i = 0; i < disks->vars.size(); ++i) {
    const DiskSmartInfo& disk = disks->vars[i];
    // Disk sizes are divided by 1000, while volume sizes use 1024, so a disk shows a larger figure
    // than the volumes that fill it. A TotalDiskSize of 500107 gives "500.1 GB".
    const double gigabytes = RoundToTenth(disk.TotalDiskSize / 1000.0);
    // A negative drive id has no number to show, so the model takes its place after "HD".
    const base::string16 text =
        disk.PhysicalDriveId >= 0
            ? base::StringPrintf(u"HD%d: %s (%.1f GB)\n", disk.PhysicalDriveId,
                                 disk.Model.c_str(), gigabytes)
            : base::StringPrintf(u"HD%s: %s (%.1f GB)\n", disk.Model.c_str(),
                                 disk.Model.c_str(), gigabytes);
    AddDiskRow(static_cast<int32_t>(i), text);
    AddVolumeRows(static_cast<int32_t>(i), disk.DriveLetterMap);
  }
}

void WizardModeDiskListWidget::RefreshForMode() {
  if (!listDisk_)
    return;
  // The rows go before the records, because their tags point into them. Selection is lost with the
  // rows, so a caller that needs it must read it before a refresh.
  listDisk_->RemoveAll();
  records_.clear();
  auto show = [](uibase::CControlUI* c, bool visible) {
    if (c)
      c->SetVisible(visible);
  };
  if (IsWizardMode()) {
    BuildWizardList();
    // verDisk_ is shown below, so the flag must say so too; otherwise the next click on the device
    // title would have no visible effect.
    deviceExpanded_ = true;
    for (uibase::CControlUI* c :
         {layoutDeviceTitle_, static_cast<uibase::CControlUI*>(listDisk_), wizdStepDisk_,
          verLostPart_, layoutLostPartTitle_, verDisk_})
      show(c, true);
    listDisk_->Invalidate();
    return;
  }
  show(wizdStepDisk_, false);
  show(layoutUDiskHint_, false);
  // Undoes an earlier refresh in mode 102 that found no removable drive and hid the list behind
  // the hint.
  show(layoutListDisk_, true);
  // These three modes show the same list: the volumes of all disks, without disk rows or the
  // lost-partition section.
  if (recoverMode_ == 100 || recoverMode_ == 101 || recoverMode_ == 103) {
    show(layoutDeviceTitle_, true);
    show(verDisk_, true);
    show(layoutLostPartTitle_, false);
    show(verLostPart_, false);
    AddAllVolumeRows();
  } else if (recoverMode_ == 102) {
    AbstractRecoverController* controller = Controller();
    // Without a controller the drives cannot be asked for, and the list stays empty.
    if (!controller)
      return;
    show(layoutDeviceTitle_, true);
    show(verDisk_, true);
    show(layoutLostPartTitle_, false);
    show(verLostPart_, false);
    const std::vector<base::string16> roots = controller->GetRemovableDriveRoots();
    if (!roots.empty()) {
      show(layoutUDiskHint_, false);
      show(layoutListDisk_, true);
      AddRemovableVolumeRows(roots);
    } else {
      show(layoutListDisk_, false);
      show(layoutUDiskHint_, true);
      if (auto* frame = dynamic_cast<VesterlyFrame*>(owner_))
        frame->ShowBackOnly();
    }
  } else {
    // Any other mode lands here, including the initial -1 before SetRecoverMode is called.
    show(layoutDeviceTitle_, false);
    show(verDisk_, false);
    show(layoutLostPartTitle_, true);
    show(verLostPart_, true);
    AddAllVolumeRows();
  }
}

int32_t WizardModeDiskListWidget::GetSelection(ScanParams* params,
                                               std::vector<PartitionerInfo*>& volumes) {
  if (!listDisk_ || !params)
    return -1;
  // With nothing selected there is no item at the index, and the null row leads to the -1 below.
  uibase::CControlUI* row = listDisk_->GetItemAt(listDisk_->GetCurSel());
  auto* record = row ? reinterpret_cast<RowRecord*>(row->GetTag()) : nullptr;
  if (!record)
    return -1;
  // The scope is 0 for disks and volumes, 1 for the desktop and 2 for the recycle bin. A return of
  // 0 says that a row was selected, not that a volume was added: a disk row of index -1 adds none.
  switch (record->kind) {
    case RowRecord::kDisk:
      params->scope = 0;
      if (record->diskIndex != -1)
        PartitionerManager::GetInstance()->GetDiskPartitions(record->diskIndex, volumes);
      break;
    case RowRecord::kVolume:
      params->scope = 0;
      volumes.push_back(record->volume);
      break;
    case RowRecord::kDesktop:
      params->scope = 1;
      volumes.push_back(record->volume);
      break;
    case RowRecord::kRecycleBin:
      params->scope = 2;
      volumes.push_back(record->volume);
      break;
    default:
      break;
  }
  return 0;
}

void WizardModeDiskListWidget::ShowDiskMenu() {
  delete diskMenu_;
  diskMenu_ = new uibase::CMenuWnd();
  uibase::POINT point{};
  // The menu opens at the mouse pointer.
  uibase::GetCursorPos(&point);
  diskMenu_->Init(nullptr, u"DiskMenu.xml", point, paintManager_, nullptr,
                  uibase::eMenuAlignment_Left | uibase::eMenuAlignment_Top);
}

void WizardModeDiskListWidget::TogglePartitionCheck(uibase::CControlUI* element) {
  if (!element)
    return;
  const bool wasChecked = partitionChecked_;
  partitionChecked_ = !partitionChecked_;
  // The attribute gets the new state: the flag starts as true, so the first call sets "false" and
  // the second "true".
  element->SetAttribute(u"ischeck", wasChecked ? u"false" : u"true");
}

}  // namespace ui
