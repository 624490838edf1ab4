#ifndef VESTERLY_DUI_PROMPTDIALOG_H_
#define VESTERLY_DUI_PROMPTDIALOG_H_

#include <cstdint>

#include "dui/WindowBase.h"

namespace ui {

// The question before the program ends: leave or stay, with a tick box that
// stops the question from now on (the setting "ExitPrompt").
class PromptDialog : public WindowBase {
 public:
  enum Result : int32_t { kLeave = 1, kStay = 2 };

  // Modal; kLeave or kStay.
  static int32_t ShowDialog(WindowBase* owner);

  explicit PromptDialog(WindowBase* owner) : owner_(owner) {}
  ~PromptDialog() override = default;

 protected:
  const char16_t* GetWindowClassName() const override { return u"PromptDialog"; }
  void OnFinalMessage(uibase::HWND) override {}
  void InitWindow() override;
  base::string16 GetSkinFile() override { return u"PromptDialog.xml"; }
  uibase::LRESULT HandleCustomMessage(uibase::UINT, uibase::WPARAM, uibase::LPARAM,
                                      uibase::BOOL& bHandled) override {
    bHandled = 0;
    return 0;
  }

 private:
  WindowBase* owner_;
};

}  // namespace ui

#endif  // VESTERLY_DUI_PROMPTDIALOG_H_
