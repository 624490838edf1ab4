#ifndef UIBASE_PROGRESS_H_
#define UIBASE_PROGRESS_H_

#include "uibase/label.h"

namespace uibase {

// A bar filled to value/(max-min) with "forecolor" or "foreimage" (drawn
// over the filled part), its text (markup when "showhtml") on top.
class CProgressUI : public CLabelUI {
 public:
  CProgressUI();
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  int GetMinValue() const { return m_nMin; }
  int GetMaxValue() const { return m_nMax; }
  int GetValue() const { return m_nValue; }
  void SetMinValue(int min);
  void SetMaxValue(int max);
  void SetValue(int value);
  bool SetAttribute(const base::string16& name, const base::string16& value) override;
  void PaintStatusImage(HDC hdc) override;

 private:
  int m_nMin = 0;
  int m_nMax = 100;
  int m_nValue = 0;
  bool m_bHorizontal = true;
  DWORD m_dwForeColor = 0xFF2D7FF9;
  base::string16 m_sForeImage;
};

}  // namespace uibase

#endif  // UIBASE_PROGRESS_H_
