/*
 * Paints an owned cairo surface scaled to the control's rectangle, and falls back to the label's
 * own painting while there is none.
 */
#include "dui/IconBar.h"

#include <cairo.h>

IconBar::~IconBar() {
  if (icon_)
    cairo_surface_destroy(icon_);
}

void* IconBar::GetInterface(const base::string16& name) {
  if (name == u"IconBar")
    return this;
  return CLabelUI::GetInterface(name);
}

void IconBar::SetIcon(cairo_surface_t* icon) {
  // Without this test, setting the current icon again would destroy the surface about to be kept.
  if (icon == icon_)
    return;
  if (icon_)
    cairo_surface_destroy(icon_);
  icon_ = icon;
  Invalidate();
}

void IconBar::DoPaint(uibase::HDC hdc, const uibase::RECT& rcPaint) {
  if (!icon_) {
    CLabelUI::DoPaint(hdc, rcPaint);
    return;
  }
  const int width = cairo_image_surface_get_width(icon_);
  const int height = cairo_image_surface_get_height(icon_);
  // A zero factor would make the matrix non-invertible and put the cairo context into an error
  // state.
  if (width <= 0 || height <= 0 || GetWidth() <= 0 || GetHeight() <= 0)
    return;
  cairo_save(hdc);
  cairo_translate(hdc, m_rcItem.left, m_rcItem.top);
  // A 16 pixel wide icon on a 48 pixel wide bar is scaled by 3 across.
  cairo_scale(hdc, static_cast<double>(GetWidth()) / width,
              static_cast<double>(GetHeight()) / height);
  cairo_set_source_surface(hdc, icon_, 0, 0);
  cairo_paint(hdc);
  cairo_restore(hdc);
}
