/*
 * Turns colours, rectangles, image attributes and text into Cairo and Pango calls. The Parse
 * functions read attribute strings and write their result only on success. Plain and marked-up
 * text share one path: MakeLayout sets the font, ConfigureLayout the wrapping and alignment, and
 * PlaceAndShow either measures or draws. Image strings are parsed on each call, looked up in
 * ImageCache and drawn through DrawImagePart, whole or in nine parts. Without a drawing context,
 * text is only measured, on a small context of its own.
 */
#include "uibase/render_engine.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "base/strings/utf_string_conversions.h"
#include "uibase/image_cache.h"
#include "uibase/paint_manager.h"

namespace uibase {

namespace {

// Cairo takes each channel as a fraction from 0 to 1, so the bytes of 0xAARRGGBB are divided by
// 255: a red of 0x2D becomes 45/255, about 0.18.
void SetColor(cairo_t* cr, DWORD c) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                        ((c >> 24) & 0xFF) / 255.0);
}

void RoundedPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  // At most half the shorter side, or the corner arcs would overlap: a 36 by 36 box with radius 30
  // gets 18 and becomes a circle.
  r = std::min(r, std::min(w, h) / 2);
  // Starts a new sub-path so that the first arc is not joined by a line to an earlier current
  // point. Cairo adds the straight sides itself, by joining the end of one arc to the start of the
  // next.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Reads one whole number and the spaces around it, and moves p to the first character after them,
// so callers can test for a comma or the end. Without digits the result is 0.
int ParseIntAt(const char16_t*& p) {
  while (*p == ' ')
    ++p;
  bool neg = false;
  if (*p == '-') {
    neg = true;
    ++p;
  }
  long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    // Capping at each digit keeps the next multiplication by ten in range, however long the number
    // is.
    if (v > 1000000)
      v = 1000000;
    ++p;
  }
  while (*p == ' ')
    ++p;
  return static_cast<int>(neg ? -v : v);
}

// The measuring context used outside painting.
cairo_t* MeasureContext() {
  // Created on first use and kept for the life of the program. One pixel is enough, since
  // measuring draws nothing.
  static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  static cairo_t* cr = cairo_create(surface);
  return cr;
}

// The caller frees the result with pango_font_description_free.
PangoFontDescription* FontDescription(const TFontInfo& f) {
  PangoFontDescription* d = pango_font_description_new();
  std::string family = base::UTF16ToUTF8(f.name);
  // The Windows names of the Chinese UI fonts map to the installed CJK font.
  if (family.empty() || family == "微软雅黑" || family == "宋体" || family == "Microsoft YaHei")
    family = "WenQuanYi Micro Hei";
  // The later families are fallbacks for when the first is not installed.
  pango_font_description_set_family(d, (family + ",WenQuanYi Micro Hei,Sans").c_str());
  // An absolute size is in device pixels, as in TFontInfo; the plain size setter would take points
  // and depend on the resolution. The lower bound of 1 covers a zero or negative size.
  pango_font_description_set_absolute_size(d, std::max(1, f.size) * PANGO_SCALE);
  pango_font_description_set_weight(d, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

// Returns a new layout that the caller releases with g_object_unref. Without a manager the default
// TFontInfo is used.
PangoLayout* MakeLayout(cairo_t* cr, CPaintManagerUI* manager, int font) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  // Built once and shared by all layouts; Pango copies the options into the context.
  static cairo_font_options_t* options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    return o;
  }();
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  // Pango does not notice changes made directly to a layout's context, so the layout has to be
  // told.
  pango_layout_context_changed(layout);
  TFontInfo info = manager ? manager->GetFontInfo(font) : TFontInfo();
  PangoFontDescription* d = FontDescription(info);
  pango_layout_set_font_description(layout, d);
  // The layout holds its own copy, so the description can be freed here.
  pango_font_description_free(d);
  // A Pango font description has no underline, so it is set as a text attribute over the whole
  // layout.
  if (info.underline) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  return layout;
}

// CR LF and CR count as one line break.
std::string ToLayoutText(const base::string16& text) {
  base::string16 t;
  t.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      t.push_back(u'\n');
      if (i + 1 < text.size() && text[i + 1] == u'\n')
        ++i;
    } else {
      t.push_back(text[i]);
    }
  }
  return base::UTF16ToUTF8(t);
}

// Word wrap applies only without DT_SINGLELINE and wins over the ellipsis. With neither, the
// layout keeps no width, and PlaceAndShow has to align the text itself.
void ConfigureLayout(PangoLayout* layout, const RECT& rc, UINT style) {
  const int width = RectWidth(rc);
  if (style & DT_SINGLELINE) {
    pango_layout_set_single_paragraph_mode(layout, TRUE);
  }
  if ((style & DT_WORDBREAK) && !(style & DT_SINGLELINE)) {
    // Pango takes a negative width as no limit, and PlaceAndShow tests for a width above 0, so at
    // least one pixel is set.
    pango_layout_set_width(layout, std::max(1, width) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  } else if (style & DT_END_ELLIPSIS) {
    pango_layout_set_width(layout, std::max(1, width) * PANGO_SCALE);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  }
  if (style & DT_CENTER)
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  else if (style & DT_RIGHT)
    pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
}

// With DT_CALCRECT, moves the right and bottom of rc to the text's size and draws nothing.
// Otherwise rc stays as it is and the text is drawn clipped to it.
void PlaceAndShow(cairo_t* cr, PangoLayout* layout, RECT& rc, UINT style, DWORD color) {
  int w, h;
  pango_layout_get_pixel_size(layout, &w, &h);
  if (style & DT_CALCRECT) {
    rc.right = rc.left + w;
    rc.bottom = rc.top + h;
    return;
  }
  double x = rc.left;
  // A layout with a width is aligned by Pango within that width; shifting x as well would move the
  // text twice.
  const bool boxed = pango_layout_get_width(layout) > 0;
  if (!boxed) {
    if (style & DT_CENTER)
      x = rc.left + (RectWidth(rc) - w) / 2.0;
    else if (style & DT_RIGHT)
      x = rc.right - w;
  }
  double y = rc.top;
  // Text taller than rc starts above it and loses the same amount at both ends: a height of 30 in
  // a rectangle of 20 starts 5 pixels above the top.
  if (style & DT_VCENTER)
    y = rc.top + (RectHeight(rc) - h) / 2.0;
  else if (style & DT_BOTTOM)
    y = rc.bottom - h;
  cairo_save(cr);
  cairo_rectangle(cr, rc.left, rc.top, RectWidth(rc), RectHeight(rc));
  cairo_clip(cr);
  SetColor(cr, color);
  // Rounding down to whole pixels keeps centred text from starting at half a pixel.
  cairo_move_to(cr, std::floor(x), std::floor(y));
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

// One piece of marked-up text starting at a horizontal position.
struct MarkupSegment {
  int x = -1;  // -1: right after the previous piece
  std::string markup;
};

// Turns the inline tags into Pango markup, cut into a new piece at each {x n}. The open spans are
// kept as a stack, so a closing tag ends the innermost span whatever letter it names, and one with
// nothing open is ignored. Unknown tags are dropped, and there is at least one piece even for
// empty text.
std::vector<MarkupSegment> ToPangoMarkup(const base::string16& text, CPaintManagerUI* manager) {
  std::vector<MarkupSegment> segments(1);
  std::vector<std::pair<std::string, std::string>> open;  // opening and closing tags of open spans
  auto emit_text = [&](const base::string16& t) {
    std::string utf8 = ToLayoutText(t);
    // Escaping keeps characters such as < and & in the text from being read as Pango markup.
    gchar* escaped = g_markup_escape_text(utf8.c_str(), static_cast<gssize>(utf8.size()));
    segments.back().markup += escaped;
    g_free(escaped);
  };
  // Closes from the innermost span outwards, as nesting requires. The stack itself is left alone,
  // so the spans can be opened again in the next piece.
  auto close_all = [&](MarkupSegment& seg) {
    for (auto it = open.rbegin(); it != open.rend(); ++it)
      seg.markup += it->second;
  };
  base::string16 plain;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != u'{') {
      plain.push_back(text[i++]);
      continue;
    }
    size_t end = text.find(u'}', i);
    // A brace that is not closed is ordinary text, together with all that follows it.
    if (end == base::string16::npos) {
      plain.append(text, i, base::string16::npos);
      break;
    }
    base::string16 tag = text.substr(i + 1, end - i - 1);
    i = end + 1;
    // The text before the tag has to be written first, while the spans that apply to it are still
    // the open ones.
    emit_text(plain);
    plain.clear();
    if (tag.empty())
      continue;
    const char16_t kind = tag[0];
    // Skips the letter and the one character after it: "c #FF0000" gives "#FF0000", and a bare "c"
    // gives an empty argument.
    const base::string16 arg = tag.size() > 2 ? tag.substr(2) : base::string16();
    if (kind == u'/') {
      if (!open.empty()) {
        segments.back().markup += open.back().second;
        open.pop_back();
      }
    } else if (tag == u"b" || tag == u"i" || tag == u"u") {
      std::string t = base::UTF16ToUTF8(tag);
      segments.back().markup += "<" + t + ">";
      open.emplace_back("<" + t + ">", "</" + t + ">");
    } else if (kind == u'c') {
      DWORD c;
      if (ParseColor(arg, &c)) {
        char buf[64];
        // Pango takes the colour and the opacity separately: #80FF0000 becomes foreground #FF0000
        // with alpha 128 * 100 / 255, or 50%.
        snprintf(buf, sizeof(buf), "<span foreground=\"#%06X\" alpha=\"%d%%\">", c & 0xFFFFFF,
                 static_cast<int>(((c >> 24) & 0xFF) * 100 / 255));
        open.emplace_back(buf, "</span>");
      } else {
        // A colour that does not parse still opens a span, so its closing tag does not end an
        // outer one.
        open.emplace_back("<span>", "</span>");
      }
      segments.back().markup += open.back().first;
    } else if (kind == u'f') {
      const char16_t* p = arg.c_str();
      TFontInfo f = manager ? manager->GetFontInfo(ParseIntAt(p)) : TFontInfo();
      PangoFontDescription* d = FontDescription(f);
      char* desc = pango_font_description_to_string(d);
      gchar* escaped = g_markup_escape_text(desc, -1);
      open.emplace_back(std::string("<span font_desc=\"") + escaped + "\">", "</span>");
      segments.back().markup += open.back().first;
      g_free(escaped);
      g_free(desc);
      pango_font_description_free(d);
    } else if (kind == u'x') {
      const char16_t* p = arg.c_str();
      int x = ParseIntAt(p);
      if (manager)
        x = manager->Scale(x);
      close_all(segments.back());
      // Each piece is laid out on its own: the spans open at the jump close
      // with the piece before it and open again in the next.
      MarkupSegment next;
      next.x = x;
      for (const auto& span : open)
        next.markup += span.first;
      segments.push_back(next);
    } else if (tag == u"n") {
      segments.back().markup += "\n";
    }
  }
  emit_text(plain);
  close_all(segments.back());
  return segments;
}

}  // namespace

// The number sign is optional and spaces at both ends are ignored. Six digits get full opacity:
// "#2D7FF9" gives 0xFF2D7FF9.
bool ParseColor(const base::string16& text, DWORD* color) {
  const char16_t* p = text.c_str();
  while (*p == ' ')
    ++p;
  if (*p == '#')
    ++p;
  std::string hex = base::UTF16ToUTF8(p);
  while (!hex.empty() && hex.back() == ' ')
    hex.pop_back();
  if (hex.size() != 6 && hex.size() != 8)
    return false;
  char* end = nullptr;
  unsigned long v = strtoul(hex.c_str(), &end, 16);
  // Digits left over mean that a character was not hexadecimal.
  if (!end || *end)
    return false;
  *color = static_cast<DWORD>(hex.size() == 6 ? (0xFF000000u | v) : v);
  return true;
}

bool ParseRect(const base::string16& text, RECT* rect) {
  const char16_t* p = text.c_str();
  int v[4];
  for (int i = 0; i < 4; ++i) {
    // ParseIntAt would read a missing number as 0, so a field such as the second in "1,,3,4" is
    // turned down before the call.
    if (!*p || (*p != '-' && (*p < '0' || *p > '9') && *p != ' '))
      return false;
    v[i] = ParseIntAt(p);
    if (i < 3) {
      if (*p != ',')
        return false;
      ++p;
    }
  }
  if (*p)
    return false;
  *rect = RECT{v[0], v[1], v[2], v[3]};
  return true;
}

// Reads two numbers with one comma between them, such as "400,190". A missing number counts as 0,
// but the comma is required and nothing may follow the second number.
bool ParseSize(const base::string16& text, SIZE* size) {
  const char16_t* p = text.c_str();
  int a = ParseIntAt(p);
  if (*p != ',')
    return false;
  ++p;
  int b = ParseIntAt(p);
  if (*p)
    return false;
  *size = SIZE{a, b};
  return true;
}

void CRenderEngine::DrawColor(HDC hdc, const RECT& rc, DWORD color) {
  if (!hdc || !(color & 0xFF000000) || IsRectEmpty(rc))
    return;
  SetColor(hdc, color);
  cairo_rectangle(hdc, rc.left, rc.top, RectWidth(rc), RectHeight(rc));
  cairo_fill(hdc);
}

void CRenderEngine::DrawRect(HDC hdc, const RECT& rc, int size, DWORD color) {
  if (!hdc || size <= 0 || !(color & 0xFF000000))
    return;
  SetColor(hdc, color);
  cairo_set_line_width(hdc, size);
  // Cairo strokes half the width on each side of the path, so the path is moved in by half to keep
  // the outline within rc: with size 2 and left 10 it runs at 11 and covers 10 to 12.
  cairo_rectangle(hdc, rc.left + size / 2.0, rc.top + size / 2.0, RectWidth(rc) - size,
                  RectHeight(rc) - size);
  cairo_stroke(hdc);
}

void CRenderEngine::DrawFocusRect(HDC hdc, const RECT& rc, DWORD color) {
  if (!hdc || RectWidth(rc) < 3 || RectHeight(rc) < 3 || !(color & 0xFF000000))
    return;
  // Whole pixels, every other one, so the dots stay crisp.
  cairo_save(hdc);
  SetColor(hdc, color);
  for (int x = rc.left; x < rc.right; x += 2) {
    cairo_rectangle(hdc, x, rc.top, 1, 1);
    cairo_rectangle(hdc, x, rc.bottom - 1, 1, 1);
  }
  // Starts two pixels down and stops before the last row, as the loop above has already drawn the
  // top and bottom rows.
  for (int y = rc.top + 2; y < rc.bottom - 1; y += 2) {
    cairo_rectangle(hdc, rc.left, y, 1, 1);
    cairo_rectangle(hdc, rc.right - 1, y, 1, 1);
  }
  cairo_fill(hdc);
  cairo_restore(hdc);
}

void CRenderEngine::DrawRoundRect(HDC hdc, const RECT& rc, int size, int radius, DWORD color) {
  if (!hdc || size <= 0 || !(color & 0xFF000000))
    return;
  SetColor(hdc, color);
  cairo_set_line_width(hdc, size);
  RoundedPath(hdc, rc.left + size / 2.0, rc.top + size / 2.0, RectWidth(rc) - size,
              RectHeight(rc) - size, radius);
  cairo_stroke(hdc);
}

void CRenderEngine::FillRoundRect(HDC hdc, const RECT& rc, int radius, DWORD color) {
  if (!hdc || !(color & 0xFF000000))
    return;
  SetColor(hdc, color);
  RoundedPath(hdc, rc.left, rc.top, RectWidth(rc), RectHeight(rc), radius);
  cairo_fill(hdc);
}

// The clip stays in force after the call, so the caller wraps this in cairo_save and cairo_restore
// to end it.
void CRenderEngine::ClipRoundRect(HDC hdc, const RECT& rc, int radius) {
  RoundedPath(hdc, rc.left, rc.top, RectWidth(rc), RectHeight(rc), radius);
  cairo_clip(hdc);
}

// The rectangle gives two end points, from left and top to right and bottom. The half pixel puts a
// line of width 1 on pixel centres, so that a level or upright one fills whole pixels.
void CRenderEngine::DrawLine(HDC hdc, const RECT& rc, int size, DWORD color) {
  if (!hdc || !(color & 0xFF000000))
    return;
  SetColor(hdc, color);
  cairo_set_line_width(hdc, size);
  cairo_move_to(hdc, rc.left + 0.5, rc.top + 0.5);
  cairo_line_to(hdc, rc.right + 0.5, rc.bottom + 0.5);
  cairo_stroke(hdc);
}

void CRenderEngine::DrawImagePart(HDC hdc, cairo_surface_t* surface, const RECT& src,
                                  const RECT& dst, int alpha) {
  // An empty source would also make the scale below divide by zero.
  if (IsRectEmpty(src) || IsRectEmpty(dst))
    return;
  cairo_save(hdc);
  cairo_rectangle(hdc, dst.left, dst.top, RectWidth(dst), RectHeight(dst));
  cairo_clip(hdc);
  // After the move and the scale, one unit is one image pixel. With a source from 10 to 30 and a
  // target from 100 to 140 the scale is 2, and the offset of -10 puts image pixel 10 at 100.
  cairo_translate(hdc, dst.left, dst.top);
  cairo_scale(hdc, static_cast<double>(RectWidth(dst)) / RectWidth(src),
              static_cast<double>(RectHeight(dst)) / RectHeight(src));
  cairo_set_source_surface(hdc, surface, -src.left, -src.top);
  // Repeats the border pixels beyond the picture, so that smoothing while stretching does not
  // blend its edges with transparency.
  cairo_pattern_set_extend(cairo_get_source(hdc), CAIRO_EXTEND_PAD);
  if (alpha >= 255)
    cairo_paint(hdc);
  else
    cairo_paint_with_alpha(hdc, alpha / 255.0);
  cairo_restore(hdc);
}

// Returns false for a missing picture or a quote that is not closed; an empty string, or a target
// outside the painted area, counts as success. Names that are unknown and rectangles that do not
// parse are skipped.
bool CRenderEngine::DrawImageString(HDC hdc, CPaintManagerUI* manager, const RECT& rc_item,
                                    const RECT& rc_paint, const base::string16& image) {
  if (image.empty())
    return true;
  base::string16 file = image;
  RECT source{}, dest = rc_item, corner{};
  bool has_source = false, has_corner = false, hole = false;
  int fade = 255;
  // Without an equals sign the whole string is the file name. Otherwise it is a list of
  // name='value' pairs and the file has to come from one of them.
  if (image.find(u'=') != base::string16::npos) {
    file.clear();
    size_t i = 0;
    while (i < image.size()) {
      while (i < image.size() && image[i] == ' ')
        ++i;
      size_t eq = image.find(u'=', i);
      if (eq == base::string16::npos)
        break;
      base::string16 key = image.substr(i, eq - i);
      while (!key.empty() && key.back() == ' ')
        key.pop_back();
      size_t q = image.find(u'\'', eq);
      if (q == base::string16::npos)
        return false;
      size_t q2 = image.find(u'\'', q + 1);
      if (q2 == base::string16::npos)
        return false;
      base::string16 value = image.substr(q + 1, q2 - q - 1);
      i = q2 + 1;
      RECT r;
      if (key == u"file" || key == u"res") {
        file = value;
      } else if (key == u"source" && ParseRect(value, &r)) {
        source = r;
        has_source = true;
      } else if (key == u"dest" && ParseRect(value, &r)) {
        if (manager)
          r = manager->Scale(r);
        // The rectangle is relative to the item: with the item at left 50, a scaled left of 10 and
        // right of 30 give 60 and 80.
        dest = RECT{rc_item.left + r.left, rc_item.top + r.top, rc_item.left + r.right,
                    rc_item.top + r.bottom};
      } else if (key == u"corner" && ParseRect(value, &r)) {
        corner = r;
        has_corner = true;
      } else if (key == u"fade") {
        const char16_t* p = value.c_str();
        fade = std::clamp(ParseIntAt(p), 0, 255);
      } else if (key == u"hole") {
        hole = value == u"true";
      }
    }
  }
  // The shared pointer keeps the picture alive until drawing is done.
  std::shared_ptr<Image> picture = ImageCache::Get(file);
  if (!picture)
    return false;
  if (!has_source)
    source = RECT{0, 0, picture->width(), picture->height()};
  // A source that reaches past the picture is cut to its right and bottom edges.
  source.right = std::min(source.right, picture->width());
  source.bottom = std::min(source.bottom, picture->height());
  RECT visible;
  // An empty rc_paint means no limit, so the picture is then drawn in any case.
  if (!IntersectRect(&visible, dest, rc_paint) && !IsRectEmpty(rc_paint))
    return true;
  if (!has_corner) {
    DrawImagePart(hdc, picture->surface(), source, dest, fade);
    return true;
  }
  // Nine parts: corners keep their size, edges and middle stretch.
  RECT dc = manager ? manager->Scale(corner) : corner;
  // The cuts in the picture use the corner in image pixels, those in the target the scaled one.
  // With corners of 4, a picture 32 wide is cut at 0, 4, 28 and 32; at scale 2, a target 100 wide
  // is cut at 0, 8, 92 and 100.
  const int sx[4] = {source.left, source.left + corner.left, source.right - corner.right, source.right};
  const int sy[4] = {source.top, source.top + corner.top, source.bottom - corner.bottom, source.bottom};
  const int dx[4] = {dest.left, dest.left + dc.left, dest.right - dc.right, dest.right};
  const int dy[4] = {dest.top, dest.top + dc.top, dest.bottom - dc.bottom, dest.bottom};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // The middle part is left out, so what lies under it stays visible.
      if (hole && r == 1 && c == 1)
        continue;
      DrawImagePart(hdc, picture->surface(), RECT{sx[c], sy[r], sx[c + 1], sy[r + 1]},
                    RECT{dx[c], dy[r], dx[c + 1], dy[r + 1]}, fade);
    }
  }
  return true;
}

void CRenderEngine::DrawText(HDC hdc, CPaintManagerUI* manager, RECT& rc,
                             const base::string16& text, DWORD color, int font, UINT style) {
  // Without a context the flag forces PlaceAndShow to return before it draws, so nothing reaches
  // the shared measuring context.
  cairo_t* cr = hdc ? hdc : MeasureContext();
  if (!hdc)
    style |= DT_CALCRECT;
  PangoLayout* layout = MakeLayout(cr, manager, font);
  std::string utf8 = ToLayoutText(text);
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  ConfigureLayout(layout, rc, style);
  PlaceAndShow(cr, layout, rc, style, color);
  g_object_unref(layout);
}

// Lays out each piece separately and places them from left to right, all from the top of rc. Only
// measuring changes rc: it ends up covering the furthest right and lowest edge of the pieces.
void CRenderEngine::DrawHtmlText(HDC hdc, CPaintManagerUI* manager, RECT& rc,
                                 const base::string16& text, DWORD color, int font, UINT style) {
  cairo_t* cr = hdc ? hdc : MeasureContext();
  if (!hdc)
    style |= DT_CALCRECT;
  std::vector<MarkupSegment> segments = ToPangoMarkup(text, manager);
  int x = rc.left;
  int right = rc.left, bottom = rc.top;
  for (const MarkupSegment& seg : segments) {
    if (seg.x >= 0)
      x = rc.left + seg.x;
    PangoLayout* layout = MakeLayout(cr, manager, font);
    pango_layout_set_markup(layout, seg.markup.c_str(), -1);
    // A jump may land past the right edge; the part then has zero width, not a negative one.
    RECT part{x, rc.top, std::max(x, rc.right), rc.bottom};
    UINT part_style = style;
    // Each piece would be centred or right-aligned on its own and could cover the others, so
    // several pieces run from the left.
    if (segments.size() > 1)
      part_style &= ~(DT_CENTER | DT_RIGHT);
    ConfigureLayout(layout, part, part_style);
    RECT measured = part;
    // Measured even when drawing, since the next piece starts where this one ends. It works on a
    // copy because measuring overwrites the rectangle that the drawing call needs.
    PlaceAndShow(cr, layout, measured, part_style | DT_CALCRECT, color);
    if (!(style & DT_CALCRECT))
      PlaceAndShow(cr, layout, part, part_style, color);
    x = measured.right;
    right = std::max(right, measured.right);
    bottom = std::max(bottom, measured.bottom);
    g_object_unref(layout);
  }
  if (style & DT_CALCRECT) {
    rc.right = right;
    rc.bottom = bottom;
  }
}

SIZE CRenderEngine::GetTextSize(CPaintManagerUI* manager, const base::string16& text, int font,
                                UINT style, int width_limit) {
  // Without a limit the text is measured at its natural width, so wrapping and the ellipsis are
  // switched off. The large bounds still fit an int once Pango's scale of 1024 is applied.
  RECT rc{0, 0, width_limit > 0 ? width_limit : 100000, 100000};
  if (width_limit <= 0)
    style &= ~(DT_WORDBREAK | DT_END_ELLIPSIS);
  DrawText(nullptr, manager, rc, text, 0, font, style | DT_CALCRECT);
  return SIZE{RectWidth(rc), RectHeight(rc)};
}

}  // namespace uibase
