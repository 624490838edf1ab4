#ifndef UIBASE_OPTION_H_
#define UIBASE_OPTION_H_

#include "uibase/button.h"

namespace uibase {

// A button with a selected state. Options of one "group" (within a window)
// exclude each other; a click sends "click" first, then the state changes
// and "selectchanged" follows.
class COptionUI : public CButtonUI {
 public:
  ~COptionUI() override;
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  bool Activate() override;
  bool IsSelected() const { return m_bSelected; }
  // Changes the state; "selectchanged" is sent when |trigger_event|.
  virtual void Selected(bool selected, bool trigger_event = true);
  base::string16 GetGroup() const { return m_sGroupName; }
  void SetGroup(const base::string16& group);
  void SetSelectedImage(const base::string16& image);
  void SetSelectedTextColor(DWORD color);
  bool SetAttribute(const base::string16& name, const base::string16& value) override;
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  void PaintBkColor(HDC hdc) override;
  void PaintStatusImage(HDC hdc) override;

 protected:
  DWORD CurrentTextColor() const override;
  bool m_bSelected = false;
  base::string16 m_sGroupName;
  base::string16 m_sSelectedImage;
  base::string16 m_sSelectedHotImage;
  base::string16 m_sSelectedPushedImage;
  DWORD m_dwSelectedTextColor = 0;
  DWORD m_dwSelectedBkColor = 0;

 private:
  // Registers with the manager's list of its group, or leaves it.
  void JoinGroup();
  void LeaveGroup();
  // The manager whose group list holds this option (controls never outlive
  // their manager).
  CPaintManagerUI* m_pGroupManager = nullptr;
};

// An option without a group that toggles: a tick box.
class CCheckBoxUI : public COptionUI {
 public:
  const char16_t* GetClass() const override;
  void* GetInterface(const base::string16& name) override;
  void SetCheck(bool check, bool trigger_event = true) { Selected(check, trigger_event); }
  bool GetCheck() const { return IsSelected(); }
};

}  // namespace uibase

#endif  // UIBASE_OPTION_H_
