#ifndef VESTERLY_DUI_DUIMESSAGEBOX_H_
#define VESTERLY_DUI_DUIMESSAGEBOX_H_

#include <cstdint>

#include "base/strings/string16.h"
#include "uibase/window_impl_base.h"

namespace uibase {
class CButtonUI;
class CLabelUI;
}  // namespace uibase

namespace ui {

// The program's modal message box ("MsgBox.xml"). Style bit 0: "确定" and
// "取消"; bit 1 or 2 (without bit 0): "是" and "否"; none: "确定" only.
class DuiMessageBox : public uibase::WindowImplBase {
 public:
  // 1 confirmed (the first button or Enter), 2 declined or closed, 0 when
  // the box could not be made.
  static int32_t Show(uibase::HWND parent, const char16_t* text, uint32_t style);
  static int32_t Show(uibase::HWND parent, const base::string16& text, uint32_t style);

  DuiMessageBox(const base::string16& text, const base::string16& title, uint32_t style);
  ~DuiMessageBox() override;

  int32_t result() const { return result_; }

 protected:
  const char16_t* GetWindowClassName() const override { return u"DuiMessageBox"; }
  uibase::LRESULT HandleMessage(uibase::UINT uMsg, uibase::WPARAM wParam,
                                uibase::LPARAM lParam) override;
  void InitWindow() override;
  void OnClick(uibase::TNotifyUI& msg) override;
  base::string16 GetSkinFile() override { return u"MsgBox.xml"; }

 private:
  // Makes the box taller when its text needs more lines than it has room for.
  void GrowToText();

  int32_t result_ = 0;
  uint32_t style_;
  base::string16 text_;
  base::string16 title_;
  uibase::CButtonUI* btnOk_ = nullptr;
  uibase::CButtonUI* btnCancel_ = nullptr;
  uibase::CLabelUI* labText_ = nullptr;
  uibase::CLabelUI* mainTitle_ = nullptr;
};

}  // namespace ui

#endif  // VESTERLY_DUI_DUIMESSAGEBOX_H_
