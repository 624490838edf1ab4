/*
 * Draws one thumbnail cell and reports clicks and menu requests on it to the paint manager. The
 * Set and Mark methods record the content, choose a paint mode and invalidate the cell; DoPaint
 * later draws whatever that mode calls for. The fallback picture for unsupported files is shared
 * by all cells, guarded by a lock and loaded at most once for each configured path setting.
 */
#include "dui/ThumbBar.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "base/files/file_path.h"
#include "base/path_service.h"
#include "base/base_paths.h"
#include "dui/PreviewContent.h"
#include "dui/ThumbCellRegistry.h"
#include "uibase/paint_manager.h"
#include "uibase/render_engine.h"

namespace {

std::mutex g_defaultLock;
std::string g_defaultFile;  // empty: beside the program
cairo_surface_t* g_defaultPicture = nullptr;
// Records that a load was attempted, not that it worked, so a missing file is not opened again on
// each paint.
bool g_defaultTried = false;

// Reads g_defaultFile without locking, so the caller must already hold g_defaultLock. An empty
// result means that there is no path to try.
std::string DefaultPicturePath() {
  if (!g_defaultFile.empty()) return g_defaultFile;
  base::FilePath exe_dir;
  if (!base::PathService::Get(base::DIR_EXE, &exe_dir)) return std::string();
  return exe_dir.Append("ico").Append("default.png").value();
}

// |size| fitted into |box| keeping its proportions, centred.
uibase::RECT FitInto(const uibase::RECT& box, int width, int height) {
  const int bw = uibase::RectWidth(box), bh = uibase::RectHeight(box);
  // An empty picture or box would lead to a division by zero or a meaningless scale, so the box is
  // returned as it is.
  if (width <= 0 || height <= 0 || bw <= 0 || bh <= 0) return box;
  // The smaller ratio makes both sides fit. A 200 x 100 picture in a 100 x 100 box gets scale 0.5,
  // becomes 100 x 50 and starts 25 below the top. Small pictures are enlarged by the same rule.
  const double scale = std::min(static_cast<double>(bw) / width, static_cast<double>(bh) / height);
  // Keeps very thin pictures visible: 1000 x 1 in a 100 x 100 box would otherwise be cut down to
  // height 0.
  const int w = std::max(1, static_cast<int>(width * scale));
  const int h = std::max(1, static_cast<int>(height * scale));
  const int left = box.left + (bw - w) / 2, top = box.top + (bh - h) / 2;
  return uibase::RECT{left, top, left + w, top + h};
}

}  // namespace

ThumbBar::ThumbBar() = default;
// Leaves the registry without a pointer to a destroyed cell.
ThumbBar::~ThumbBar() { ThumbCellRegistry::GetInstance()->Remove(this); }

void* ThumbBar::GetInterface(const base::string16& name) {
  if (name == u"ThumbBar") return this;
  return CTextUI::GetInterface(name);
}

uibase::UINT ThumbBar::GetControlFlags() const {
  // A disabled cell asks for neither cursor handling nor a tab stop.
  if (!IsEnabled()) return 0;
  uibase::UINT flags = uibase::UIFLAG_SETCURSOR;
  if (IsKeyboardEnabled()) flags |= uibase::UIFLAG_TABSTOP;
  return flags;
}

// DoEvent comes here on a mouse release, so the click notification is sent from one place, and
// only if the base class accepts the activation.
bool ThumbBar::Activate() {
  if (!CTextUI::Activate()) return false;
  if (m_pManager) m_pManager->SendNotify(this, u"click");
  return true;
}

void ThumbBar::DoInit() {
  CTextUI::DoInit();
  // Loads the shared picture ahead of the first paint; the returned pointer is not needed here.
  DefaultPicture();
}

// Drops the cached picture and the attempt flag together, so the next DefaultPicture call loads
// from the new path. An empty path goes back to the file beside the program.
void ThumbBar::SetDefaultPictureFile(const std::string& path) {
  std::lock_guard<std::mutex> hold(g_defaultLock);
  g_defaultFile = path;
  if (g_defaultPicture) cairo_surface_destroy(g_defaultPicture);
  g_defaultPicture = nullptr;
  g_defaultTried = false;
}

// Returns a borrowed pointer, or null if loading failed. Callers must not destroy it, and it must
// not be kept across a call to SetDefaultPictureFile.
cairo_surface_t* ThumbBar::DefaultPicture() {
  std::lock_guard<std::mutex> hold(g_defaultLock);
  if (!g_defaultTried) {
    g_defaultTried = true;
    const std::string path = DefaultPicturePath();
    if (!path.empty()) {
      cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
      // On failure cairo returns an error surface, not null, so the status has to be checked.
      if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
        g_defaultPicture = s;
      else
        cairo_surface_destroy(s);
    }
  }
  return g_defaultPicture;
}

void ThumbBar::DoEvent(uibase::TEventUI& event) {
  switch (event.Type) {
    case uibase::UIEVENT_SETCURSOR:
      if (IsEnabled()) {
        // Returns early so that the base class does not choose another cursor.
        uibase::SetCursor(uibase::IDC_HAND);
        return;
      }
      break;
    case uibase::UIEVENT_CONTEXTMENU:
      if (IsContextMenuUsed() && m_pManager)
        m_pManager->SendNotify(this, u"menu", event.wParam, event.lParam);
      return;
    case uibase::UIEVENT_BUTTONUP:
      Invalidate();
      // A release outside the cell is not a click.
      if (uibase::PtInRect(m_rcItem, event.ptMouse)) Activate();
      return;
    default:
      break;
  }
  CTextUI::DoEvent(event);
}

// On success the cell takes over the surface. Null is refused with false, and the cell keeps what
// it showed before.
bool ThumbBar::SetImage(cairo_surface_t* picture) {
  if (!picture) return false;
  picture_.reset(picture);
  hasContent_ = true;
  paintMode_ = kPicture;
  Invalidate();
  return true;
}

bool ThumbBar::SetPreviewText(const base::string16& text) {
  if (text.empty()) return false;
  previewText_ = text;
  hasContent_ = true;
  paintMode_ = kText;
  Invalidate();
  return true;
}

bool ThumbBar::SetIcon(cairo_surface_t* icon) {
  if (!icon) return false;
  icon_.reset(icon);
  hasContent_ = true;
  paintMode_ = kIcon;
  Invalidate();
  return true;
}

// An earlier picture or icon stays stored but is not drawn, because DoPaint follows the paint
// mode.
void ThumbBar::MarkUnsupported() {
  hasContent_ = false;
  paintMode_ = kUnsupported;
  Invalidate();
}

void ThumbBar::MarkNoContent(const base::string16& reason) {
  // Shares the string with SetPreviewText; the title goes on the first line and the reason below
  // it.
  previewText_ = base::string16(kNoContentTitle) + u"\n" + reason;
  hasContent_ = false;
  paintMode_ = kNoContent;
  Invalidate();
}

uibase::RECT ThumbBar::IconRect() const {
  int iw = Scale(48), ih = Scale(48);
  if (icon_) {
    iw = cairo_image_surface_get_width(icon_.get());
    ih = cairo_image_surface_get_height(icon_.get());
  }
  const int x = m_rcItem.left + (GetWidth() - iw) / 2;
  const int y = m_rcItem.top + (GetHeight() - ih) / 2 - Scale(10);
  return uibase::RECT{x, y, x + Scale(kIconDrawSize), y + Scale(kIconDrawSize)};
}

void ThumbBar::DoPaint(uibase::HDC hdc, const uibase::RECT& rcPaint) {
  CTextUI::DoPaint(hdc, rcPaint);
  // A text colour of 0 means unset: the manager's default is used, or opaque black without a
  // manager.
  const uibase::DWORD color = m_dwTextColor ? m_dwTextColor
                                    : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000);
  switch (paintMode_) {
    case kPicture:
      if (hasContent_ && picture_) {
        const int w = cairo_image_surface_get_width(picture_.get());
        const int h = cairo_image_surface_get_height(picture_.get());
        uibase::RECT box = m_rcItem;
        box.left += Scale(4); box.top += Scale(4); box.right -= Scale(4); box.bottom -= Scale(4);
        uibase::CRenderEngine::DrawImagePart(hdc, picture_.get(), uibase::RECT{0, 0, w, h},
                                             FitInto(box, w, h));
      }
      break;
    case kText:
    case kNoContent: {
      if (previewText_.empty() || !IsEnabled()) break;
      uibase::RECT rc = m_rcItem;
      const uibase::RECT pad = Scale(GetTextPadding());
      rc.left += pad.left; rc.top += pad.top; rc.right -= pad.right; rc.bottom -= pad.bottom;
      const uibase::UINT style =
          paintMode_ == kText ? m_uTextStyle
                              : uibase::DT_CENTER | uibase::DT_VCENTER | uibase::DT_WORDBREAK;
      uibase::CRenderEngine::DrawText(hdc, m_pManager, rc, previewText_, color, GetFont(), style);
      break;
    }
    case kIcon: {
      if (!icon_) break;
      const uibase::RECT at = IconRect();
      const int iw = cairo_image_surface_get_width(icon_.get());
      const int ih = cairo_image_surface_get_height(icon_.get());
      uibase::CRenderEngine::DrawImagePart(hdc, icon_.get(), uibase::RECT{0, 0, iw, ih}, at);
      // Replaces any earlier preview text. SetPreviewText and MarkNoContent each write the string
      // anew when they select their modes.
      previewText_ = kNoPreviewText;
      if (!IsEnabled()) break;
      uibase::RECT rc{m_rcItem.left + Scale(20), at.top + ih, m_rcItem.right - Scale(20),
                      m_rcItem.bottom};
      uibase::CRenderEngine::DrawText(hdc, m_pManager, rc, previewText_, color, GetFont(),
                                      uibase::DT_CENTER | uibase::DT_WORDBREAK);
      break;
    }
    case kUnsupported: {
      m_sText.clear();
      cairo_surface_t* picture = DefaultPicture();
      if (!picture) break;
      // Crops instead of scaling, since source and target have the same size. In a cell 107 wide a
      // 128-wide picture is cut to 100 and drawn from offset 5, leaving 2 free at the right.
      const int w = std::min(cairo_image_surface_get_width(picture), GetWidth() - 7);
      const int h = std::min(cairo_image_surface_get_height(picture), GetHeight() - 7);
      // Cells of 7 or less in either direction have no room left.
      if (w <= 0 || h <= 0) break;
      const int left = m_rcItem.left + 5, top = m_rcItem.top + 5;
      uibase::CRenderEngine::DrawImagePart(hdc, picture, uibase::RECT{0, 0, w, h},
                                           uibase::RECT{left, top, left + w, top + h});
      break;
    }
    default:
      break;
  }
}
