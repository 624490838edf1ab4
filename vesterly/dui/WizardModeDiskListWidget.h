#ifndef VESTERLY_DUI_WIZARDMODEDISKLISTWIDGET_H_
#define VESTERLY_DUI_WIZARDMODEDISKLISTWIDGET_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "base/strings/string16.h"
#include "dui/BaseWidget.h"

class PartitionerInfo;
struct ScanParams;

namespace uibase {
class CListUI;
class CMenuWnd;
}  // namespace uibase

namespace ui {

// The disk list: in wizard mode the desktop and recycle-bin rows, then every
// disk with its volumes; in standard mode the volumes, the hint to connect a
// removable drive, or the lost-partition section, by the recovery mode.
class WizardModeDiskListWidget : public BaseWidget {
 public:
  // What a row stands for (kept as the row's tag).
  struct RowRecord {
    enum Kind : int32_t { kDisk = 0, kVolume = 1, kDesktop = 2, kRecycleBin = 3 };
    int32_t kind = kDisk;
    int32_t diskIndex = 0;
    PartitionerInfo* volume = nullptr;
  };

  WizardModeDiskListWidget(WindowBase* owner, uibase::CPaintManagerUI* paintManager);
  ~WizardModeDiskListWidget() override;

  void InitWidget() override;
  // Turns the selected row into scope and volumes (appended); -1 when no
  // row is selected.
  int32_t GetSelection(ScanParams* params, std::vector<PartitionerInfo*>& volumes);
  void SetRecoverMode(int32_t modeId) { recoverMode_ = modeId; }
  int32_t GetRecoverMode() const { return recoverMode_; }
  // Rebuilds the list for the main window's mode and the recovery mode.
  void RefreshForMode();
  // Flips the tick of the "DiskShowPart" menu item.
  void TogglePartitionCheck(uibase::CControlUI* element);

 private:
  bool IsWizardMode() const;
  void BuildWizardList();
  void AddSpecialRow(int32_t kind, const char16_t* icon, const base::string16& text);
  void AddDiskRow(int32_t diskIndex, const base::string16& text);
  void AddVolumeRows(int32_t diskIndex, uint32_t driveLetters);
  void AddAllVolumeRows();
  // The rows of the volumes on removable drives.
  void AddRemovableVolumeRows(const std::vector<base::string16>& roots);
  void AddVolumeRow(int32_t diskIndex, PartitionerInfo* volume);
  void AddRow(uibase::CControlUI* row, std::unique_ptr<RowRecord> record);
  void ShowDiskMenu();

  uibase::CListUI* listDisk_ = nullptr;
  uibase::CControlUI* verDisk_ = nullptr;
  uibase::CControlUI* verLostPart_ = nullptr;
  uibase::CControlUI* wizdStepDisk_ = nullptr;
  uibase::CControlUI* layoutDeviceTitle_ = nullptr;
  uibase::CControlUI* layoutLostPartTitle_ = nullptr;
  uibase::CControlUI* layoutListDisk_ = nullptr;
  uibase::CControlUI* layoutUDiskHint_ = nullptr;
  bool deviceExpanded_ = true;
  bool lostPartExpanded_ = true;
  int32_t recoverMode_ = -1;
  uibase::CMenuWnd* diskMenu_ = nullptr;
  bool partitionChecked_ = true;
  std::vector<std::unique_ptr<RowRecord>> records_;
};

}  // namespace ui

#endif  // VESTERLY_DUI_WIZARDMODEDISKLISTWIDGET_H_
