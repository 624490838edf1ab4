/*
 * Declares the modal about box, whose overrides supply the window class name, the skin file and
 * the control setup to the window base. Callers go through ShowDialog, which owns the dialog
 * object for the length of the call.
 */
#ifndef VESTERLY_DUI_ABOUTDIALOG_H_
#define VESTERLY_DUI_ABOUTDIALOG_H_

#include <cstdint>

#include "dui/WindowBase.h"

namespace uibase {
class CLabelUI;
}

namespace ui {

// The product name and version, the rights notice and the contact address.
class AboutDialog : public WindowBase {
 public:
  // Modal; always 1.
  static int32_t ShowDialog(WindowBase* owner);

  explicit AboutDialog(WindowBase* owner) : owner_(owner) {}
  ~AboutDialog() override = default;

 protected:
  const char16_t* GetWindowClassName() const override { return u"AboutDialog"; }
  // Frees nothing: ShowDialog keeps the object on its stack.
  void OnFinalMessage(uibase::HWND) override {}
  void InitWindow() override;
  base::string16 GetSkinFile() override { return u"AboutDlg.xml"; }
  uibase::LRESULT HandleCustomMessage(uibase::UINT, uibase::WPARAM, uibase::LPARAM,
                                      uibase::BOOL& bHandled) override {
    // Zero marks the message as not handled here.
    bHandled = 0;
    return 0;
  }

 private:
  WindowBase* owner_;
  uibase::CControlUI* labCopyright_ = nullptr;
  uibase::CControlUI* labEmail_ = nullptr;
};

}  // namespace ui

#endif  // VESTERLY_DUI_ABOUTDIALOG_H_
