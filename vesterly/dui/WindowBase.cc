/*
 * Keeps each window registered with the language manager from construction to destruction and
 * sends the library's notifications to bound handlers. The Bind calls fill a table keyed by
 * notification type; Notify finds the sender's name in it, runs the first match and then hands the
 * message to the library's base class in every case.
 */
#include "dui/WindowBase.h"

#include "common/LanguageManager.h"
#include "uibase/control.h"

namespace ui {

WindowBase::WindowBase() { lang::LanguageManager::GetInstance()->AddWindow(this); }

WindowBase::~WindowBase() {
  eventTable_.clear();
  lang::LanguageManager::GetInstance()->RemoveWindow(this);
}

void WindowBase::BindEvent(const base::string16& type, const base::string16& controlName,
                           EventHandler handler) {
  eventTable_[type].emplace_back(controlName, std::move(handler));
}

void WindowBase::BindClick(const base::string16& controlName, EventHandler handler) {
  BindEvent(u"click", controlName, std::move(handler));
}

void WindowBase::BindItemClick(const base::string16& controlName, EventHandler handler) {
  BindEvent(u"itemclick", controlName, std::move(handler));
}

void WindowBase::BindItemSelect(const base::string16& controlName, EventHandler handler) {
  BindEvent(u"itemselect", controlName, std::move(handler));
}

void WindowBase::Notify(uibase::TNotifyUI& msg) {
  if (msg.sType == u"windowinit") {
    OnWindowInit();
  } else {
    auto it = eventTable_.find(msg.sType);
    if (it != eventTable_.end() && msg.pSender) {
      const base::string16 sender = msg.pSender->GetName();
      for (const auto& [name, handler] : it->second) {
        if (name == sender) {
          // A copy: the handler may bind more of the same type.
          EventHandler run = handler;
          run(msg);
          // Leaves the loop at once: a handler that bound more of this type may have moved the
          // vector's elements.
          break;
        }
      }
    }
  }
  uibase::WindowImplBase::Notify(msg);
}

void WindowBase::SetControlText(const base::string16& controlName, const base::string16& text) {
  // An empty text is ignored, so this call cannot blank a control.
  if (controlName.empty() || text.empty())
    return;
  if (uibase::CControlUI* control = m_PaintManager.FindControl(controlName))
    control->SetText(text);
}

}  // namespace ui
