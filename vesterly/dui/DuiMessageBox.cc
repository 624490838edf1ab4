/*
 * Shows a modal box built from a skin file and returns which way it was closed. Show creates the
 * window, InitWindow fills in texts and buttons once the controls exist, and GrowToText then
 * stretches the box if the text does not fit. The click and system-close handlers end the modal
 * loop with 1 or 2, and Show hands that number back before the box is destroyed.
 */
#include "dui/DuiMessageBox.h"

#include <memory>

#include "uibase/button.h"
#include "uibase/label.h"
#include "uibase/render_engine.h"
#include "uibase/window_system.h"

namespace ui {

namespace {
const char16_t kTitle[] = u"提示";
}

// A null text is shown as an empty one.
int32_t DuiMessageBox::Show(uibase::HWND parent, const char16_t* text, uint32_t style) {
  auto box = std::make_unique<DuiMessageBox>(text ? base::string16(text) : base::string16(),
                                             kTitle, style);
  if (!box->Create(parent, u"DUIMsgBox", uibase::WS_OVERLAPPEDWINDOW | uibase::WS_VISIBLE,
                   uibase::WS_EX_TOOLWINDOW, 0, 0, 300, 300))
    return 0;
  box->CenterWindow();
  // This overwrites what a handler stored in result_, so each handler has to pass the same number
  // to Close.
  box->result_ = static_cast<int32_t>(box->ShowModal());
  return box->result_;
}

int32_t DuiMessageBox::Show(uibase::HWND parent, const base::string16& text, uint32_t style) {
  return Show(parent, text.c_str(), style);
}

DuiMessageBox::DuiMessageBox(const base::string16& text, const base::string16& title,
                             uint32_t style)
    : style_(style), text_(text), title_(title) {}

DuiMessageBox::~DuiMessageBox() = default;

void DuiMessageBox::InitWindow() {
  uibase::SetWindowText(m_hWnd, title_.c_str());
  labText_ = static_cast<uibase::CLabelUI*>(m_PaintManager.FindControl(u"labText"));
  mainTitle_ = static_cast<uibase::CLabelUI*>(m_PaintManager.FindControl(u"mainTitle"));
  btnOk_ = static_cast<uibase::CButtonUI*>(m_PaintManager.FindControl(u"btnOk"));
  btnCancel_ = static_cast<uibase::CButtonUI*>(m_PaintManager.FindControl(u"btnCancel"));
  if (labText_)
    labText_->SetText(text_);
  if (mainTitle_)
    mainTitle_->SetText(title_);
  // Each button present gets its caption, also when the layout lacks the other.
  const bool two = (style_ & 7) != 0;
  // Bit 0 wins over the others, so style 3 gives "确定" and "取消". Bits above the lowest three do not
  // count here: 0x24 has bit 2 set and gives "是" and "否".
  const char16_t* ok = (style_ & 1) || !two ? u"确定" : u"是";
  const char16_t* cancel = (style_ & 1) ? u"取消" : u"否";
  if (btnOk_)
    btnOk_->SetText(ok);
  if (btnCancel_) {
    if (two)
      btnCancel_->SetText(cancel);
    btnCancel_->SetVisible(two);
  }
  GrowToText();
}

void DuiMessageBox::GrowToText() {
  uibase::CControlUI* root = m_PaintManager.GetRoot();
  if (!labText_ || !root || text_.empty())
    return;
  // The layout at the box's own size tells the room the text has there.
  const uibase::SIZE size = m_PaintManager.GetInitSize();
  // Laying out the root by hand gives the label a real rectangle to measure against.
  root->SetPos(uibase::RECT{0, 0, size.cx, size.cy});
  const uibase::RECT at = labText_->GetPos();
  const uibase::RECT pad = labText_->GetTextPadding();
  const int width = uibase::RectWidth(at) - pad.left - pad.right;
  if (width <= 0)
    return;
  const uibase::SIZE text = uibase::CRenderEngine::GetTextSize(
      &m_PaintManager, text_, labText_->GetFont(), labText_->GetTextStyle(), width);
  // With no padding, a label 60 high and a text 100 high, 40 is missing and a box of 200 grows to
  // 240.
  const int more = text.cy + pad.top + pad.bottom - uibase::RectHeight(at);
  if (more <= 0)
    return;
  // Taller by what the text needs, within the screen.
  const int most = uibase::RectHeight(uibase::GetWorkArea());
  // The inner maximum keeps a box that is already taller than the work area from being shrunk; the
  // width stays as it is.
  ResizeClient(size.cx, std::min(size.cy + more, std::max(size.cy, most)));
}

void DuiMessageBox::OnClick(uibase::TNotifyUI& msg) {
  if (!msg.pSender)
    return;
  const base::string16 name = msg.pSender->GetName();
  if (name == u"btnCancel" || name == u"btnClose") {
    result_ = 2;
    Close(2);
  } else if (name == u"btnOk") {
    result_ = 1;
    Close(1);
  }
}

uibase::LRESULT DuiMessageBox::HandleMessage(uibase::UINT uMsg, uibase::WPARAM wParam,
                                             uibase::LPARAM lParam) {
  // Double-clicking the caption neither maximises nor restores the box.
  if (uMsg == uibase::WM_NCLBUTTONDBLCLK)
    return 0;
  // Closed by the window manager (its close box, Alt+F4): declined.
  if (uMsg == uibase::WM_SYSCOMMAND && (wParam & 0xFFF0) == uibase::SC_CLOSE) {
    // Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, hence the mask in the test.
    // Returning here keeps the base class from handling the close as well.
    result_ = 2;
    Close(2);
    return 0;
  }
  return uibase::WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

}  // namespace ui
