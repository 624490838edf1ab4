#ifndef VESTERLY_DUI_PREVIEWTHUMBBAR_H_
#define VESTERLY_DUI_PREVIEWTHUMBBAR_H_

#include <cstddef>
#include <cstdint>

#include "platform/graphics/image_surface.h"
#include "uibase/control.h"

namespace ui {

// A picture decoded from memory, drawn fitted into the control (its
// proportions kept); without one the control's background image shows.
class PreviewThumbBar : public uibase::CControlUI {
 public:
  const char16_t* GetClass() const override { return u"PreviewThumbBar"; }
  void* GetInterface(const base::string16& name) override;
  // False (and no picture) when the bytes do not decode.
  bool LoadFromMemory(const uint8_t* data, size_t size);
  // Takes a decoded picture over (a null one leaves none).
  void SetPicture(plat::ScopedSurface picture);
  cairo_surface_t* picture() const { return picture_.get(); }
  bool HasPicture() const { return static_cast<bool>(picture_); }
  void PaintStatusImage(uibase::HDC hdc) override;

 private:
  plat::ScopedSurface picture_;
};

}  // namespace ui

#endif  // VESTERLY_DUI_PREVIEWTHUMBBAR_H_
