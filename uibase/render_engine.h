#ifndef UIBASE_RENDER_ENGINE_H_
#define UIBASE_RENDER_ENGINE_H_

#include "base/strings/string16.h"
#include "uibase/window_system.h"

namespace uibase {

class CPaintManagerUI;

// Text layout flags.
enum : UINT {
  DT_LEFT = 0x0000,
  DT_CENTER = 0x0001,
  DT_RIGHT = 0x0002,
  DT_VCENTER = 0x0004,
  DT_BOTTOM = 0x0008,
  DT_WORDBREAK = 0x0010,
  DT_SINGLELINE = 0x0020,
  DT_CALCRECT = 0x0400,
  DT_NOPREFIX = 0x0800,
  DT_END_ELLIPSIS = 0x8000,
};

// A font of a paint manager, sizes in device pixels.
struct TFontInfo {
  base::string16 name;
  int size = 12;
  bool bold = false;
  bool underline = false;
  bool italic = false;
};

// Drawing in device pixels with Cairo and Pango. Colours are 0xAARRGGBB.
class CRenderEngine {
 public:
  static void DrawColor(HDC hdc, const RECT& rc, DWORD color);
  static void DrawRect(HDC hdc, const RECT& rc, int size, DWORD color);
  static void DrawRoundRect(HDC hdc, const RECT& rc, int size, int radius, DWORD color);
  static void FillRoundRect(HDC hdc, const RECT& rc, int radius, DWORD color);
  // Intersects the clip with a rounded rectangle.
  static void ClipRoundRect(HDC hdc, const RECT& rc, int radius);
  static void DrawLine(HDC hdc, const RECT& rc, int size, DWORD color);
  // A dotted one-pixel outline just inside |rc|: the keyboard focus.
  static void DrawFocusRect(HDC hdc, const RECT& rc, DWORD color);

  // An image attribute: a file name or "file='' source='l,t,r,b' dest='l,t,r,b'
  // corner='l,t,r,b' fade='0-255' xtiled='true' ytiled='true' hole='true'"
  // (dest and corner in layout units). False when the picture is missing.
  static bool DrawImageString(HDC hdc, CPaintManagerUI* manager, const RECT& rc_item,
                              const RECT& rc_paint, const base::string16& image);
  // Draws |surface| stretched from |src| (image pixels) to |dst|.
  static void DrawImagePart(HDC hdc, cairo_surface_t* surface, const RECT& src, const RECT& dst,
                            int alpha = 255);

  // Plain text; with DT_CALCRECT only measures and narrows |rc| to the text.
  static void DrawText(HDC hdc, CPaintManagerUI* manager, RECT& rc, const base::string16& text,
                       DWORD color, int font, UINT style);
  // Text with the inline markup {b}{/b} {i}{/i} {u}{/u} {c #RRGGBB|#AARRGGBB}{/c}
  // {f n}{/f} (font n of the paint manager) {x n} (continue at n pixels) {n}
  // (line break).
  static void DrawHtmlText(HDC hdc, CPaintManagerUI* manager, RECT& rc,
                           const base::string16& text, DWORD color, int font, UINT style);
  static SIZE GetTextSize(CPaintManagerUI* manager, const base::string16& text, int font,
                          UINT style, int width_limit = -1);
};

// Parses "#AARRGGBB" or "#RRGGBB" (opaque); false when malformed.
bool ParseColor(const base::string16& text, DWORD* color);
// Parses "l,t,r,b"; false when malformed.
bool ParseRect(const base::string16& text, RECT* rect);
bool ParseSize(const base::string16& text, SIZE* size);

}  // namespace uibase

#endif  // UIBASE_RENDER_ENGINE_H_
