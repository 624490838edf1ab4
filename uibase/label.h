#ifndef UIBASE_LABEL_H_
#define UIBASE_LABEL_H_

#include "uibase/control.h"

namespace uibase {

// Text in a box: colour, font, alignment, padding, markup ("showhtml"),
// several lines ("multiline"/"wordbreak"), "autocalcwidth".
class CLabelUI : public CControlUI {
 public:
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  void SetTextColor(DWORD color);
  DWORD GetTextColor() const { return m_dwTextColor; }
  void SetDisabledTextColor(DWORD color);
  void SetTextStyle(UINT style);
  UINT GetTextStyle() const { return m_uTextStyle; }
  RECT GetTextPadding() const;
  void SetTextPadding(RECT rc);
  bool IsShowHtml() const { return m_bShowHtml; }
  void SetShowHtml(bool show = true);
  void SetText(const base::string16& text) override;
  SIZE EstimateSize(SIZE available) override;
  bool SetAttribute(const base::string16& name, const base::string16& value) override;
  void PaintText(HDC hdc) override;

 protected:
  // The text colour for the current state (0: the window's default).
  virtual DWORD CurrentTextColor() const;
  DWORD m_dwTextColor = 0;
  DWORD m_dwDisabledTextColor = 0;
  UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
  RECT m_rcTextPadding;
  bool m_bShowHtml = false;
  bool m_bAutoCalcWidth = false;
};

// Several lines of text that wrap at the width.
class CTextUI : public CLabelUI {
 public:
  CTextUI();
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
};

}  // namespace uibase

#endif  // UIBASE_LABEL_H_
