#ifndef VESTERLY_DUI_WINDOWBASE_H_
#define VESTERLY_DUI_WINDOWBASE_H_

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "base/strings/string16.h"
#include "common/ILanguageTrans.h"
#include "uibase/window_impl_base.h"

namespace ui {

// A window of the program: a library window built from its layout, with an
// event table that binds handlers per notification type and control name,
// and registered with the language manager for its whole life.
class WindowBase : public uibase::WindowImplBase, public lang::ILanguageTrans {
 public:
  using EventHandler = std::function<void(uibase::TNotifyUI&)>;

  WindowBase();
  ~WindowBase() override;

  // Windows bind their controls' handlers here (called from their InitWindow).
  virtual void BindControlEvents() {}
  // Runs when the library's "windowinit" notification arrives.
  virtual void OnWindowInit() {}

  // Appends a binding; for one type and name only the first binding runs.
  void BindEvent(const base::string16& type, const base::string16& controlName,
                 EventHandler handler);
  void BindClick(const base::string16& controlName, EventHandler handler);
  void BindItemClick(const base::string16& controlName, EventHandler handler);
  void BindItemSelect(const base::string16& controlName, EventHandler handler);

  void Notify(uibase::TNotifyUI& msg) override;
  void SetControlText(const base::string16& controlName, const base::string16& text) override;

 private:
  std::map<base::string16, std::vector<std::pair<base::string16, EventHandler>>> eventTable_;
};

}  // namespace ui

#endif  // VESTERLY_DUI_WINDOWBASE_H_
