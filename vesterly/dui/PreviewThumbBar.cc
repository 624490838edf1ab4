/*
 * Holds one decoded picture and paints it centred in the control, shrunk where needed; both
 * setters replace the picture and ask for a repaint.
 */
#include "dui/PreviewThumbBar.h"

#include <algorithm>
#include <utility>

#include "uibase/render_engine.h"

namespace ui {

void* PreviewThumbBar::GetInterface(const base::string16& name) {
  if (name == u"PreviewThumbBar") return this;
  return CControlUI::GetInterface(name);
}

bool PreviewThumbBar::LoadFromMemory(const uint8_t* data, size_t size) {
  // Null or empty data skips the decoder. The old picture goes in either case, so a failed decode
  // leaves none.
  picture_.reset(data && size ? plat::DecodeImageToSurface(data, size) : nullptr);
  Invalidate();
  return HasPicture();
}

void PreviewThumbBar::SetPicture(plat::ScopedSurface picture) {
  picture_ = std::move(picture);
  Invalidate();
}

void PreviewThumbBar::PaintStatusImage(uibase::HDC hdc) {
  if (!picture_) return;
  const int w = cairo_image_surface_get_width(picture_.get());
  const int h = cairo_image_surface_get_height(picture_.get());
  const int bw = GetWidth(), bh = GetHeight();
  if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0) return;
  // Never enlarged; fitted and centred.
  const double scale = std::min({1.0, static_cast<double>(bw) / w, static_cast<double>(bh) / h});
  // A very flat or narrow picture would otherwise round down to nothing: 2 pixels at scale 0.1
  // become 0, raised to 1.
  const int dw = std::max(1, static_cast<int>(w * scale));
  const int dh = std::max(1, static_cast<int>(h * scale));
  const int left = m_rcItem.left + (bw - dw) / 2, top = m_rcItem.top + (bh - dh) / 2;
  uibase::CRenderEngine::DrawImagePart(hdc, picture_.get(), uibase::RECT{0, 0, w, h},
                                       uibase::RECT{left, top, left + dw, top + dh});
}

}  // namespace ui
