#ifndef UIBASE_BUTTON_H_
#define UIBASE_BUTTON_H_

#include "uibase/label.h"

namespace uibase {

// A label that can be pressed: state images and colours for hot, pushed,
// focused and disabled; a press released over it sends "click", and so do
// Space and (not for options) Enter while it has the focus, which it shows
// with a dotted mark unless it has a focused image. A button marked
// default="true" or cancel="true" is pressed by the window's Enter or Escape
// (see WindowImplBase::ResponseDefaultKeyEvent).
class CButtonUI : public CLabelUI {
 public:
  CButtonUI();
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  UINT GetControlFlags() const override;
  bool Activate() override;
  void SetEnabled(bool enabled = true) override;
  void DoEvent(TEventUI& event) override;
  void DoPaint(HDC hdc, const RECT& rcPaint) override;
  bool SetAttribute(const base::string16& name, const base::string16& value) override;
  void PaintBkColor(HDC hdc) override;
  void PaintStatusImage(HDC hdc) override;

  base::string16 GetNormalImage() const { return m_sNormalImage; }
  void SetNormalImage(const base::string16& image);
  void SetHotImage(const base::string16& image);
  void SetPushedImage(const base::string16& image);
  void SetFocusedImage(const base::string16& image);
  void SetDisabledImage(const base::string16& image);
  void SetHotTextColor(DWORD color) { m_dwHotTextColor = color; }
  void SetPushedTextColor(DWORD color) { m_dwPushedTextColor = color; }

  bool IsDefaultButton() const { return m_bDefault; }
  bool IsCancelButton() const { return m_bCancel; }

  enum : uint8_t { kHot = 1, kPushed = 2, kCaptured = 4 };
  uint8_t state() const { return m_uButtonState; }

 protected:
  DWORD CurrentTextColor() const override;
  uint8_t m_uButtonState = 0;
  base::string16 m_sNormalImage;
  base::string16 m_sHotImage;
  base::string16 m_sPushedImage;
  base::string16 m_sFocusedImage;
  base::string16 m_sDisabledImage;
  base::string16 m_sForeImage;
  DWORD m_dwHotBkColor = 0;
  DWORD m_dwPushedBkColor = 0;
  DWORD m_dwDisabledBkColor = 0;
  DWORD m_dwHotTextColor = 0;
  DWORD m_dwPushedTextColor = 0;
  DWORD m_dwFocusedTextColor = 0;
  bool m_bDefault = false;
  bool m_bCancel = false;
};

}  // namespace uibase

#endif  // UIBASE_BUTTON_H_
