#ifndef VESTERLY_DUI_DEEPSCANPARTITONDIALOG_H_
#define VESTERLY_DUI_DEEPSCANPARTITONDIALOG_H_

#include <cstdint>
#include <functional>
#include <vector>

#include "dui/WindowBase.h"

class AbstractRecoverController;
class PartitionerInfo;

namespace uibase {
class CListUI;
}

namespace ui {

// The modal choice of one whole physical disk for a deep scan. On "btnNext"
// with a disk chosen it fills the owner's chosen-volume list with the disk's
// volumes (by drive letter, A to Z) and, when any was found, runs the owner's
// deep-scan step; a disk without volumes is told and the dialog stays.
class DeepScanPartitonDialog : public WindowBase {
 public:
  struct Owner {
    uibase::WindowImplBase* window = nullptr;    // parent of the dialog
    AbstractRecoverController* controller = nullptr;  // its disk list
    std::vector<PartitionerInfo*>* chosenVolumes = nullptr;
    std::function<void()> startDeepScanStep;
  };

  // Runs the dialog modally; returns 1 when it has closed.
  static int32_t ShowDialog(const Owner& owner);

  explicit DeepScanPartitonDialog(const Owner& owner);
  ~DeepScanPartitonDialog() override;

 protected:
  const char16_t* GetWindowClassName() const override { return u"DeepScanPartitonDialog"; }
  void OnFinalMessage(uibase::HWND) override {}
  void InitWindow() override;
  base::string16 GetSkinFile() override { return u"DeepScanPartitionDialog.xml"; }
  uibase::LRESULT HandleCustomMessage(uibase::UINT, uibase::WPARAM, uibase::LPARAM,
                                      uibase::BOOL& bHandled) override;
  void BindControlEvents() override;

 private:
  void FillDiskList();
  void OnBtnNext();
  // Fills the owner's list with the selected disk's volumes; false when
  // there is no disk or it holds no known volume.
  bool CollectChosenDisk();
  void CollectDiskVolumes(int32_t diskPosition);

  Owner owner_;
  uibase::CListUI* listDisk_ = nullptr;
};

}  // namespace ui

#endif  // VESTERLY_DUI_DEEPSCANPARTITONDIALOG_H_
