#ifndef VESTERLY_DUI_PARTITIONERINFODIALOG_H_
#define VESTERLY_DUI_PARTITIONERINFODIALOG_H_

#include <cstdint>

#include "dui/WindowBase.h"

class AbstractRecoverController;

namespace uibase {
class CListUI;
class CTabLayoutUI;
}

namespace ui {

// The modal window showing one physical disk: basic facts on page 0, the
// S.M.A.R.T. attribute table on page 1. Opening it re-reads the disk's data.
class PartitionerInfoDialog : public WindowBase {
 public:
  // Opens the window for disk |diskIndex| of |controller|'s disk list, modally
  // over |owner| (may be null); returns 1 when closed. Without a controller,
  // or for an index outside the list, both lists stay empty.
  static int32_t ShowDialog(uibase::WindowImplBase* owner, uint32_t diskIndex,
                            AbstractRecoverController* controller);

  PartitionerInfoDialog(uibase::WindowImplBase* owner, uint32_t diskIndex,
                        AbstractRecoverController* controller);
  ~PartitionerInfoDialog() override;

 protected:
  const char16_t* GetWindowClassName() const override { return u"PartitionerInfoDialog"; }
  void OnFinalMessage(uibase::HWND) override {}
  void InitWindow() override;
  base::string16 GetSkinFile() override { return u"PartitionerInfoDialog.xml"; }
  uibase::LRESULT HandleCustomMessage(uibase::UINT, uibase::WPARAM, uibase::LPARAM,
                                      uibase::BOOL& bHandled) override;
  void BindControlEvents() override;

 private:
  void Refresh();

  uibase::WindowImplBase* owner_;
  uint32_t diskIndex_;
  AbstractRecoverController* controller_;
  uibase::CTabLayoutUI* tabStep_ = nullptr;
  uibase::CListUI* listDiskBaseInfo_ = nullptr;
  uibase::CListUI* listDiskHealth_ = nullptr;
};

}  // namespace ui

#endif  // VESTERLY_DUI_PARTITIONERINFODIALOG_H_
