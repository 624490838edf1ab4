#ifndef VESTERLY_DUI_ICONBAR_H_
#define VESTERLY_DUI_ICONBAR_H_

#include "uibase/label.h"

typedef struct _cairo_surface cairo_surface_t;

// A label that shows an icon stretched over its whole rectangle (a plain
// label while it has none). It owns the icon.
class IconBar : public uibase::CLabelUI {
 public:
  IconBar() = default;
  ~IconBar() override;

  const char16_t* GetClass() const override { return u"IconBar"; }
  void* GetInterface(const base::string16& name) override;
  void DoPaint(uibase::HDC hdc, const uibase::RECT& rcPaint) override;

  // Takes |icon| (the same icon again changes nothing).
  void SetIcon(cairo_surface_t* icon);
  cairo_surface_t* GetIcon() const { return icon_; }

 private:
  cairo_surface_t* icon_ = nullptr;
};

#endif  // VESTERLY_DUI_ICONBAR_H_
