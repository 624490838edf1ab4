/*
 * Reports a height that fits the wrapped text. EstimateSize measures at the offered width and
 * caches the result under that width; SetText drops the cache and asks the parent for an update.
 */
#include "uibase/fit_text.h"

#include "uibase/render_engine.h"

namespace uibase {

const char16_t* CFitTextUI::GetClass() const { return u"FitTextUI"; }

void* CFitTextUI::GetInterface(const base::string16& name) {
  if (name == u"FitText") return this;
  return CTextUI::GetInterface(name);
}

void CFitTextUI::SetText(const base::string16& text) {
  cached_width_ = -1;
  CTextUI::SetText(text);
  NeedParentUpdate();
}

SIZE CFitTextUI::EstimateSize(SIZE available) {
  SIZE size = CTextUI::EstimateSize(available);
  if (!m_pManager || available.cx <= 0) return size;
  if (available.cx != cached_width_) {
    const RECT pad = GetTextPadding();
    // The text wraps inside the padding: a width of 200 with 10 on both sides measures at 180, but
    // the cache key stays 200.
    const int width = available.cx - pad.left - pad.right;
    cached_height_ = (m_sText.empty() || width <= 0)
                         ? 0
                         : CRenderEngine::GetTextSize(m_pManager, m_sText, GetFont(),
                                                      DT_WORDBREAK | DT_NOPREFIX, width).cy;
    cached_height_ += pad.top + pad.bottom;
    cached_width_ = available.cx;
  }
  size.cy = cached_height_;
  return size;
}

}  // namespace uibase
