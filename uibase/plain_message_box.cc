/*
 * Shows a modal box with a title, a text and one button, built from a layout string in the code.
 * ShowPlainMessageBox keeps the window object on its stack, creates the window, centres it and
 * blocks in ShowModal until it closes. The class hands the layout to its base, fills the title and
 * text controls, and closes with IDOK on the button, Enter or Escape.
 */
#include "uibase/plain_message_box.h"

#include "uibase/window_impl_base.h"

namespace uibase {

namespace {

// Fonts installed with the program (not read from the skin).
constexpr char kLayout[] = R"(<Window size="400,190" caption="0,0,0,40" defaultfontcolor="#FF1F2329">
  <Font id="0" name="WenQuanYi Micro Hei" size="13" default="true"/>
  <Font id="1" name="WenQuanYi Micro Hei" size="14" bold="true"/>
  <Font id="2" name="WenQuanYi Micro Hei" size="20" bold="true"/>
  <VerticalLayout bkcolor="#FFFFFFFF" bordercolor="#FFC9CDD4" bordersize="1">
    <HorizontalLayout height="40" bkcolor="#FFF2F3F5" inset="16,0,16,0">
      <Label name="labTitle" font="1" endellipsis="true"/>
    </HorizontalLayout>
    <HorizontalLayout inset="24,20,24,8" childpadding="16">
      <VerticalLayout width="36">
        <Control/>
        <Label name="labSign" text="!" width="36" height="36" font="2" align="center" valign="vcenter" textcolor="#FFFFFFFF" bkcolor="#FFF59E0B" borderround="18"/>
        <Control/>
      </VerticalLayout>
      <Text name="labText" valign="vcenter"/>
    </HorizontalLayout>
    <HorizontalLayout height="56" inset="24,8,20,16">
      <Control/>
      <Button name="btnOk" text="确定" width="88" height="32" font="1" borderround="4" textcolor="#FFFFFFFF" bkcolor="#FF2D7FF9" hotbkcolor="#FF1F5FC4" pushedbkcolor="#FF1A4FA3"/>
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";

class PlainMessageBoxWnd : public WindowImplBase {
 public:
  // Both strings are copied into members, so InitWindow does not depend on the caller's own
  // strings.
  PlainMessageBoxWnd(const base::string16& text, const base::string16& title)
      : text_(text), title_(title) {}

 protected:
  const char16_t* GetWindowClassName() const override { return u"PlainMessageBox"; }
  base::string16 GetSkinFile() override { return base::string16(); }
  std::string GetLayoutText() override { return kLayout; }

  // The names looked up here and in OnClick must match those in kLayout; a control that is not
  // found is skipped. The title goes both to the window itself and to the label in the layout.
  void InitWindow() override {
    SetWindowText(m_hWnd, title_.c_str());
    if (CControlUI* title = m_PaintManager.FindControl(u"labTitle"))
      title->SetText(title_);
    if (CControlUI* text = m_PaintManager.FindControl(u"labText"))
      text->SetText(text_);
  }

  void OnClick(TNotifyUI& msg) override {
    if (msg.pSender && msg.pSender->GetName() == u"btnOk")
      Close(IDOK);
  }

  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override {
    if (wParam != VK_RETURN && wParam != VK_ESCAPE)
      return 0;
    Close(IDOK);
    return 1;
  }

 private:
  base::string16 text_;
  base::string16 title_;
};

}  // namespace

UINT ShowPlainMessageBox(HWND owner, const base::string16& text, const base::string16& title) {
  PlainMessageBoxWnd box(text, title);
  // Centring and the modal loop need an existing window, so a failed Create leaves here.
  if (!box.Create(owner, u"PlainMessageBox", WS_POPUP | WS_CLIPCHILDREN, 0))
    return 0;
  box.CenterWindow();
  // The result of ShowModal is dropped: with a single button, each way of closing means IDOK.
  box.ShowModal();
  return IDOK;
}

}  // namespace uibase
