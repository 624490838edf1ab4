#include "dui/BaseWidget.h"

#include <map>

#include "dui/WindowBase.h"
#include "uibase/dialog_builder.h"

namespace ui {

namespace {

std::map<int32_t, BaseWidget*>& registry() {
  static std::map<int32_t, BaseWidget*> widgets;
  return widgets;
}

}  // namespace

BaseWidget::BaseWidget(WindowBase* owner, uibase::CPaintManagerUI* paintManager)
    : paintManager_(paintManager), owner_(owner) {}

BaseWidget::~BaseWidget() {
  // The registry is never cleared, but a page that goes must not stay in it.
  for (auto& [id, widget] : registry()) {
    if (widget == this)
      widget = nullptr;
  }
}

uibase::CControlUI* BaseWidget::CreateFromXml(const base::string16& xmlFile) {
  uibase::CDialogBuilder builder;
  return builder.Create(xmlFile, nullptr, owner_, paintManager_, nullptr);
}

bool BaseWidget::BuildFromXml(const base::string16& xmlFile) {
  uibase::CControlUI* control = CreateFromXml(xmlFile);
  if (!control)
    return false;
  Add(control);
  root_ = control;
  return true;
}

void RegisterWidget(int32_t id, BaseWidget* widget) {
  // A page that is gone (its window was destroyed) leaves its id free.
  BaseWidget*& entry = registry()[id];
  if (!entry)
    entry = widget;
}

void InitAllWidgets() {
  for (auto& [id, widget] : registry()) {
    if (widget)
      widget->InitWidget();
  }
}

BaseWidget* GetWidget(int32_t id) {
  auto it = registry().find(id);
  return it == registry().end() ? nullptr : it->second;
}

}  // namespace ui
