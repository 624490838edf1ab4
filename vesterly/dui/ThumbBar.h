#ifndef VESTERLY_DUI_THUMBBAR_H_
#define VESTERLY_DUI_THUMBBAR_H_

#include <cstdint>

#include "base/strings/string16.h"
#include "platform/graphics/image_surface.h"
#include "uibase/label.h"

// The cell of a thumbnail tile ("labThumb"). Shows its own text (the
// placeholder) until the thumbnail worker's reply gives it a picture, a text,
// a type icon, the unsupported look or the words that its content is not
// available, and why. Clicks send "click", right clicks "menu" (when the
// control uses context menus).
class ThumbBar : public uibase::CTextUI {
 public:
  enum PaintMode : int32_t {
    kPlaceholder = 0,
    kUnsupported = 1,
    kPicture = 2,
    kText = 3,
    kIcon = 4,
    kNoContent = 5,
  };
  // Drawn size of a type icon and the words under it.
  static constexpr int kIconDrawSize = 45;
  static constexpr const char16_t* kNoPreviewText = u"此格式不支持预览";

  ThumbBar();
  ~ThumbBar() override;

  const char16_t* GetClass() const override { return u"ThumbBar"; }
  void* GetInterface(const base::string16& name) override;
  uibase::UINT GetControlFlags() const override;
  bool Activate() override;
  void DoInit() override;
  void DoEvent(uibase::TEventUI& event) override;
  void DoPaint(uibase::HDC hdc, const uibase::RECT& rcPaint) override;

  // Each takes the surface over; false (and nothing kept) for a null one.
  bool SetImage(cairo_surface_t* picture);
  bool SetIcon(cairo_surface_t* icon);
  // False for an empty text.
  bool SetPreviewText(const base::string16& text);
  void MarkUnsupported();
  // The file's content is not available, for |reason| (a ContentErrorText).
  void MarkNoContent(const base::string16& reason);

  int32_t paint_mode() const { return paintMode_; }
  bool has_content() const { return hasContent_; }
  const base::string16& preview_text() const { return previewText_; }
  cairo_surface_t* picture() const { return picture_.get(); }
  cairo_surface_t* icon() const { return icon_.get(); }
  // Where the icon is drawn (icon mode), for the given cell rectangle.
  uibase::RECT IconRect() const;

  // The picture of the unsupported look, shared by every cell; loaded once,
  // by the first cell that finds it, from "ico/default.png" beside the
  // program (or the file given here, for tests).
  static void SetDefaultPictureFile(const std::string& path);
  static cairo_surface_t* DefaultPicture();

 private:
  plat::ScopedSurface picture_;
  base::string16 previewText_;
  plat::ScopedSurface icon_;
  int32_t paintMode_ = kPlaceholder;
  bool hasContent_ = false;
};

#endif  // VESTERLY_DUI_THUMBBAR_H_
