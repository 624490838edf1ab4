#ifndef UIBASE_EDIT_H_
#define UIBASE_EDIT_H_

#include "uibase/label.h"

namespace uibase {

// Text entry drawn by the library: typed characters (the X input method's
// committed text arrives as WM_CHAR), caret keys, Backspace/Delete, click to
// place the caret. Sends "textchanged" on every change and "return" on Enter.
class CEditUI : public CLabelUI {
 public:
  CEditUI();
  ~CEditUI() override;
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  UINT GetControlFlags() const override;
  void SetText(const base::string16& text) override;
  void SetMaxChar(int max) { m_nMaxChar = max; }
  int GetMaxChar() const { return m_nMaxChar; }
  void SetReadOnly(bool read_only) { m_bReadOnly = read_only; }
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetPasswordMode(bool password) { m_bPassword = password; }
  void SetNumberOnly(bool number_only) { m_bNumberOnly = number_only; }
  void SetTipValue(const base::string16& tip) { m_sTip = tip; }
  int GetCaret() const { return m_nCaret; }
  void SetSel(int start, int end);
  void ReplaceSel(const base::string16& text);
  void DoEvent(TEventUI& event) override;
  bool SetAttribute(const base::string16& name, const base::string16& value) override;
  void PaintText(HDC hdc) override;
  void PaintBorder(HDC hdc) override;

 protected:
  base::string16 DisplayText() const;
  RECT TextRect() const;
  int IndexFromPoint(POINT pt) const;
  int CaretX(int index) const;
  void Changed();
  virtual bool IsMultiLine() const { return false; }

  int m_nMaxChar = 255;
  int m_nCaret = 0;
  int m_nSelStart = 0;
  bool m_bReadOnly = false;
  bool m_bPassword = false;
  bool m_bNumberOnly = false;
  bool m_bCaretOn = false;
  base::string16 m_sTip;
  DWORD m_dwTipColor = 0xFFA0A4AA;
};

// A multi-line edit with wrapping; read-only ones show long texts.
class CRichEditUI : public CEditUI {
 public:
  CRichEditUI();
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  void AppendText(const base::string16& text);
  bool SetAttribute(const base::string16& name, const base::string16& value) override;

 protected:
  bool IsMultiLine() const override { return true; }
};

}  // namespace uibase

#endif  // UIBASE_EDIT_H_
