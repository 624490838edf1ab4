#ifndef VESTERLY_DUI_SETINGDIALOG_H_
#define VESTERLY_DUI_SETINGDIALOG_H_

#include <cstdint>

#include "dui/WindowBase.h"

namespace uibase {
class CEditUI;
}

namespace ui {

// The modal settings window: the restore folder, chosen with the folder
// browser or set back to its default. Every change is stored at once;
// "btnOk" and "btnClose" mark the folder as confirmed ("FristRun" 1).
class SetingDialog : public WindowBase {
 public:
  // Opens the window modally over |owner| (may be null); returns 1 when closed.
  static int32_t ShowDialog(uibase::WindowImplBase* owner);

  explicit SetingDialog(uibase::WindowImplBase* owner);
  ~SetingDialog() override;

 protected:
  const char16_t* GetWindowClassName() const override { return u"SetingDialog"; }
  void OnFinalMessage(uibase::HWND) override {}
  void InitWindow() override;
  base::string16 GetSkinFile() override { return u"SetingDialog.xml"; }
  uibase::LRESULT HandleCustomMessage(uibase::UINT, uibase::WPARAM, uibase::LPARAM,
                                      uibase::BOOL& bHandled) override;
  void BindControlEvents() override;

 private:
  void ConfirmAndClose();
  void ChooseFolder();
  void RestoreDefaultFolder();
  void ApplyFolder(const base::string16& path);

  uibase::WindowImplBase* owner_;
  uibase::CEditUI* pathEdit_ = nullptr;
};

}  // namespace ui

#endif  // VESTERLY_DUI_SETINGDIALOG_H_
