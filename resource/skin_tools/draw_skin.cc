// Draws the pictures of the skin (resource/skin/common) with Cairo, and the
// busy animation as a GIF with FreeImage. Run by draw_skin.sh; the output is
// committed, so the build never needs this program.
#include <FreeImage.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const double kAccent[3] = {0x2D / 255.0, 0x7F / 255.0, 0xF9 / 255.0};

struct Canvas {
  cairo_surface_t* surface;
  cairo_t* cr;
  Canvas(int w, int h) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr = cairo_create(surface);
  }
  void Save(const std::string& path) {
    cairo_destroy(cr);
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
      fprintf(stderr, "cannot write %s\n", path.c_str());
    cairo_surface_destroy(surface);
  }
};

void Rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Caption glyphs, 32 x 32 (shown at 16 x 16 on a 96-dpi screen), in |rgb|.
void Glyph(const std::string& out, const std::string& kind, double r, double g, double b) {
  Canvas c(32, 32);
  cairo_t* cr = c.cr;
  cairo_set_source_rgb(cr, r, g, b);
  cairo_set_line_width(cr, 2.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  if (kind == "close") {
    cairo_move_to(cr, 9, 9);
    cairo_line_to(cr, 23, 23);
    cairo_move_to(cr, 23, 9);
    cairo_line_to(cr, 9, 23);
  } else if (kind == "min") {
    cairo_move_to(cr, 9, 16.5);
    cairo_line_to(cr, 23, 16.5);
  } else if (kind == "max") {
    cairo_rectangle(cr, 9.5, 9.5, 13, 13);
  } else if (kind == "restore") {
    cairo_rectangle(cr, 8.5, 12.5, 11, 11);
    cairo_move_to(cr, 12.5, 12.5);
    cairo_line_to(cr, 12.5, 8.5);
    cairo_line_to(cr, 23.5, 8.5);
    cairo_line_to(cr, 23.5, 19.5);
    cairo_line_to(cr, 19.5, 19.5);
  } else if (kind == "menu") {
    for (double y : {10.5, 16.5, 22.5}) {
      cairo_move_to(cr, 8, y);
      cairo_line_to(cr, 24, y);
    }
  }
  cairo_stroke(cr);
  c.Save(out);
}

// Tick box and option marks, 32 x 32: empty, ticked.
void Marks(const std::string& dir) {
  for (int checked = 0; checked < 2; ++checked) {
    Canvas c(32, 32);
    cairo_t* cr = c.cr;
    Rounded(cr, 3, 3, 26, 26, 5);
    if (checked) {
      cairo_set_source_rgb(cr, kAccent[0], kAccent[1], kAccent[2]);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_set_line_width(cr, 3.5);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_move_to(cr, 9, 16.5);
      cairo_line_to(cr, 14, 21.5);
      cairo_line_to(cr, 23, 11);
      cairo_stroke(cr);
    } else {
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0.62, 0.65, 0.69);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
    c.Save(dir + (checked ? "/check_on.png" : "/check_off.png"));
  }
  for (int checked = 0; checked < 2; ++checked) {
    Canvas c(32, 32);
    cairo_t* cr = c.cr;
    cairo_arc(cr, 16, 16, 12.5, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    if (checked)
      cairo_set_source_rgb(cr, kAccent[0], kAccent[1], kAccent[2]);
    else
      cairo_set_source_rgb(cr, 0.62, 0.65, 0.69);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    if (checked) {
      cairo_arc(cr, 16, 16, 6.5, 0, 2 * M_PI);
      cairo_set_source_rgb(cr, kAccent[0], kAccent[1], kAccent[2]);
      cairo_fill(cr);
    }
    c.Save(dir + (checked ? "/radio_on.png" : "/radio_off.png"));
  }
}

// A rounded button face in three states side by side (normal, hot, pushed),
// each 24 x 24 with 6-pixel corners: a nine-patch source.
void ButtonFaces(const std::string& dir) {
  Canvas c(72, 24);
  const double shades[3] = {1.0, 0.88, 0.76};
  for (int i = 0; i < 3; ++i) {
    Rounded(c.cr, i * 24 + 0.5, 0.5, 23, 23, 5);
    cairo_set_source_rgb(c.cr, kAccent[0] * shades[i], kAccent[1] * shades[i], kAccent[2] * shades[i]);
    cairo_fill(c.cr);
  }
  c.Save(dir + "/button_primary.png");
  Canvas d(72, 24);
  const double greys[3] = {1.0, 0.95, 0.9};
  for (int i = 0; i < 3; ++i) {
    Rounded(d.cr, i * 24 + 0.5, 0.5, 23, 23, 5);
    cairo_set_source_rgb(d.cr, greys[i], greys[i], greys[i]);
    cairo_fill_preserve(d.cr);
    cairo_set_source_rgb(d.cr, 0.79, 0.80, 0.83);
    cairo_set_line_width(d.cr, 1);
    cairo_stroke(d.cr);
  }
  d.Save(dir + "/button_normal.png");
}

// The scan's pause and start buttons of the result page, 81 x 27: normal,
// hot and disabled faces side by side.
void ScanButtons(const std::string& dir) {
  for (const char* kind : {"pause", "start"}) {
    Canvas c(81, 27);
    const double fills[3][3] = {{kAccent[0], kAccent[1], kAccent[2]},
                                {kAccent[0] * 0.85, kAccent[1] * 0.85, kAccent[2] * 0.85},
                                {0.75, 0.77, 0.80}};
    for (int i = 0; i < 3; ++i) {
      const double x = i * 27;
      cairo_arc(c.cr, x + 13.5, 13.5, 12.5, 0, 2 * M_PI);
      cairo_set_source_rgb(c.cr, fills[i][0], fills[i][1], fills[i][2]);
      cairo_fill(c.cr);
      cairo_set_source_rgb(c.cr, 1, 1, 1);
      if (std::string(kind) == "pause") {
        cairo_rectangle(c.cr, x + 9.5, 8, 3, 11);
        cairo_rectangle(c.cr, x + 14.5, 8, 3, 11);
      } else {
        cairo_move_to(c.cr, x + 10.5, 7.5);
        cairo_line_to(c.cr, x + 19.5, 13.5);
        cairo_line_to(c.cr, x + 10.5, 19.5);
        cairo_close_path(c.cr);
      }
      cairo_fill(c.cr);
    }
    c.Save(dir + "/button_" + kind + ".png");
  }
}

// The message box's sign: an "i" in a circle, 96 x 96 (shown at 48).
void InfoSign(const std::string& dir) {
  Canvas c(96, 96);
  cairo_arc(c.cr, 48, 48, 44, 0, 2 * M_PI);
  cairo_set_source_rgb(c.cr, kAccent[0], kAccent[1], kAccent[2]);
  cairo_fill(c.cr);
  cairo_set_source_rgb(c.cr, 1, 1, 1);
  cairo_arc(c.cr, 48, 27, 6.5, 0, 2 * M_PI);
  cairo_fill(c.cr);
  Rounded(c.cr, 42, 40, 12, 34, 5);
  cairo_fill(c.cr);
  c.Save(dir + "/info.png");
}

// The busy animation: 12 frames of a turning ring of dots on white, 64 x 64
// (shown at 32), 80 ms each.
void Spinner(const std::string& dir) {
  const int size = 64, frames = 12;
  std::string path = dir + "/busy.gif";
  remove(path.c_str());
  FIMULTIBITMAP* gif = FreeImage_OpenMultiBitmap(FIF_GIF, path.c_str(), TRUE, FALSE, TRUE, 0);
  if (!gif) {
    fprintf(stderr, "cannot write %s\n", path.c_str());
    return;
  }
  for (int f = 0; f < frames; ++f) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (int i = 0; i < frames; ++i) {
      const double a = 2 * M_PI * i / frames - M_PI / 2;
      const int age = (f - i + frames) % frames;
      const double fade = 1.0 - age / static_cast<double>(frames);
      cairo_set_source_rgb(cr, 1 - (1 - kAccent[0]) * fade, 1 - (1 - kAccent[1]) * fade,
                           1 - (1 - kAccent[2]) * fade);
      cairo_arc(cr, size / 2 + 22 * cos(a), size / 2 + 22 * sin(a), 5, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    FIBITMAP* rgb = FreeImage_Allocate(size, size, 24);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < size; ++y) {
      BYTE* line = FreeImage_GetScanLine(rgb, size - 1 - y);
      const uint32_t* src = reinterpret_cast<const uint32_t*>(data + y * stride);
      for (int x = 0; x < size; ++x) {
        line[x * 3 + FI_RGBA_RED] = (src[x] >> 16) & 0xFF;
        line[x * 3 + FI_RGBA_GREEN] = (src[x] >> 8) & 0xFF;
        line[x * 3 + FI_RGBA_BLUE] = src[x] & 0xFF;
      }
    }
    cairo_surface_destroy(s);
    FIBITMAP* pal = FreeImage_ColorQuantize(rgb, FIQ_WUQUANT);
    FreeImage_Unload(rgb);
    LONG delay = 80;
    FITAG* tag = FreeImage_CreateTag();
    FreeImage_SetTagKey(tag, "FrameTime");
    FreeImage_SetTagType(tag, FIDT_LONG);
    FreeImage_SetTagCount(tag, 1);
    FreeImage_SetTagLength(tag, 4);
    FreeImage_SetTagValue(tag, &delay);
    FreeImage_SetMetadata(FIMD_ANIMATION, pal, "FrameTime", tag);
    FreeImage_DeleteTag(tag);
    FreeImage_AppendPage(gif, pal);
    FreeImage_Unload(pal);
  }
  FreeImage_CloseMultiBitmap(gif, 0);
}

// File-list pictures, 40 x 40 (shown at 20): a folder and a sheet of paper.
void FileIcons(const std::string& dir) {
  Canvas f(40, 40);
  Rounded(f.cr, 3, 7, 16, 8, 2.5);
  cairo_set_source_rgb(f.cr, 0.96, 0.71, 0.20);
  cairo_fill(f.cr);
  Rounded(f.cr, 3, 11, 34, 23, 3);
  cairo_set_source_rgb(f.cr, 0.99, 0.79, 0.30);
  cairo_fill(f.cr);
  f.Save(dir + "/folder.png");
  Canvas p(40, 40);
  cairo_move_to(p.cr, 8.5, 3.5);
  cairo_line_to(p.cr, 24.5, 3.5);
  cairo_line_to(p.cr, 32.5, 11.5);
  cairo_line_to(p.cr, 32.5, 36.5);
  cairo_line_to(p.cr, 8.5, 36.5);
  cairo_close_path(p.cr);
  cairo_set_source_rgb(p.cr, 1, 1, 1);
  cairo_fill_preserve(p.cr);
  cairo_set_source_rgb(p.cr, 0.55, 0.59, 0.65);
  cairo_set_line_width(p.cr, 1.5);
  cairo_stroke(p.cr);
  cairo_set_source_rgb(p.cr, kAccent[0], kAccent[1], kAccent[2]);
  for (double y : {17.0, 23.0, 29.0}) {
    cairo_rectangle(p.cr, 13, y, 15, 2);
  }
  cairo_fill(p.cr);
  p.Save(dir + "/file.png");
}

// Navigation glyphs, 32 x 32 (shown at 16): up arrow and house, dark grey.
void NavGlyphs(const std::string& dir) {
  for (const char* kind : {"up", "home"}) {
    Canvas c(32, 32);
    cairo_set_source_rgb(c.cr, 0.25, 0.27, 0.31);
    cairo_set_line_width(c.cr, 2.5);
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    if (std::string(kind) == "up") {
      cairo_move_to(c.cr, 16, 25);
      cairo_line_to(c.cr, 16, 7);
      cairo_move_to(c.cr, 8, 15);
      cairo_line_to(c.cr, 16, 7);
      cairo_line_to(c.cr, 24, 15);
    } else {
      cairo_move_to(c.cr, 5, 16);
      cairo_line_to(c.cr, 16, 6);
      cairo_line_to(c.cr, 27, 16);
      cairo_move_to(c.cr, 9, 13);
      cairo_line_to(c.cr, 9, 26);
      cairo_line_to(c.cr, 23, 26);
      cairo_line_to(c.cr, 23, 13);
      cairo_move_to(c.cr, 14, 26);
      cairo_line_to(c.cr, 14, 19);
      cairo_line_to(c.cr, 18, 19);
      cairo_line_to(c.cr, 18, 26);
    }
    cairo_stroke(c.cr);
    c.Save(dir + "/nav_" + kind + ".png");
  }
}

// The disk information window's sign: a hard disk, 96 x 96 (shown at 48).
void DiskSign(const std::string& dir) {
  Canvas c(96, 96);
  Rounded(c.cr, 14, 8, 68, 80, 10);
  cairo_set_source_rgb(c.cr, 0.36, 0.40, 0.47);
  cairo_fill(c.cr);
  cairo_arc(c.cr, 48, 40, 24, 0, 2 * M_PI);
  cairo_set_source_rgb(c.cr, 0.85, 0.88, 0.92);
  cairo_fill(c.cr);
  cairo_arc(c.cr, 48, 40, 6, 0, 2 * M_PI);
  cairo_set_source_rgb(c.cr, 0.36, 0.40, 0.47);
  cairo_fill(c.cr);
  cairo_set_source_rgb(c.cr, kAccent[0], kAccent[1], kAccent[2]);
  cairo_set_line_width(c.cr, 5);
  cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(c.cr, 52, 44);
  cairo_line_to(c.cr, 66, 70);
  cairo_stroke(c.cr);
  cairo_arc(c.cr, 26, 76, 3.5, 0, 2 * M_PI);
  cairo_set_source_rgb(c.cr, 0.40, 0.85, 0.55);
  cairo_fill(c.cr);
  c.Save(dir + "/disk.png");
}

// A picture glyph (frame, sun, hills) centred at (cx, cy), |w| wide.
void PictureGlyph(cairo_t* cr, double cx, double cy, double w, double r, double g, double b) {
  const double h = w * 0.75, x = cx - w / 2, y = cy - h / 2;
  cairo_set_source_rgb(cr, r, g, b);
  cairo_set_line_width(cr, 3);
  Rounded(cr, x, y, w, h, 6);
  cairo_stroke(cr);
  cairo_arc(cr, x + w * 0.72, y + h * 0.3, w * 0.08, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_move_to(cr, x + 6, y + h - 6);
  cairo_line_to(cr, x + w * 0.35, y + h * 0.45);
  cairo_line_to(cr, x + w * 0.55, y + h * 0.7);
  cairo_line_to(cr, x + w * 0.7, y + h * 0.55);
  cairo_line_to(cr, x + w - 6, y + h - 6);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// The thumbnail of a file that cannot be previewed: a soft grey card with a
// picture glyph, 153 x 143 (a 160 x 150 cell less its margins).
void ThumbDefault(const std::string& path) {
  Canvas c(153, 143);
  Rounded(c.cr, 0.5, 0.5, 152, 142, 8);
  cairo_set_source_rgb(c.cr, 0.95, 0.96, 0.97);
  cairo_fill_preserve(c.cr);
  cairo_set_source_rgb(c.cr, 0.86, 0.87, 0.89);
  cairo_set_line_width(c.cr, 1);
  cairo_stroke(c.cr);
  PictureGlyph(c.cr, 76.5, 71.5, 64, 0.75, 0.77, 0.80);
  c.Save(path);
}

// The preview of a picture that does not decode: the picture glyph crossed
// by a red slash, 128 x 128.
void BrokenFile(const std::string& path) {
  Canvas c(128, 128);
  PictureGlyph(c.cr, 64, 64, 96, 0.62, 0.65, 0.70);
  cairo_set_source_rgb(c.cr, 0.90, 0.28, 0.30);
  cairo_set_line_width(c.cr, 7);
  cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(c.cr, 20, 108);
  cairo_line_to(c.cr, 108, 20);
  cairo_stroke(c.cr);
  c.Save(path);
}

}  // namespace

// Search box glyphs, 32 x 32: a magnifier and a clear cross in a disc.
void SearchGlyphs(const std::string& dir) {
  {
    Canvas c(32, 32);
    cairo_t* cr = c.cr;
    cairo_set_source_rgb(cr, 0.42, 0.45, 0.50);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, 13.5, 13.5, 8, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, 19.5, 19.5);
    cairo_line_to(cr, 26, 26);
    cairo_stroke(cr);
    c.Save(dir + "/search.png");
  }
  {
    Canvas c(32, 32);
    cairo_t* cr = c.cr;
    cairo_arc(cr, 16, 16, 12, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.75, 0.78, 0.82);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 11.5, 11.5);
    cairo_line_to(cr, 20.5, 20.5);
    cairo_move_to(cr, 20.5, 11.5);
    cairo_line_to(cr, 11.5, 20.5);
    cairo_stroke(cr);
    c.Save(dir + "/search_clear.png");
  }
}

// Tree expand buttons, 32 x 32: a chevron to the right (closed) and down (open).
void TreeChevrons(const std::string& dir) {
  for (int open = 0; open < 2; ++open) {
    Canvas c(32, 32);
    cairo_t* cr = c.cr;
    cairo_set_source_rgb(cr, 0.42, 0.45, 0.50);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (open) {
      cairo_move_to(cr, 10, 13);
      cairo_line_to(cr, 16, 19);
      cairo_line_to(cr, 22, 13);
    } else {
      cairo_move_to(cr, 13, 10);
      cairo_line_to(cr, 19, 16);
      cairo_line_to(cr, 13, 22);
    }
    cairo_stroke(cr);
    c.Save(dir + (open ? "/tree_open.png" : "/tree_closed.png"));
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: draw_skin <skin/common folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  for (const char* kind : {"close", "min", "max", "restore", "menu"}) {
    Glyph(dir + "/caption_" + kind + ".png", kind, 1, 1, 1);
    Glyph(dir + "/caption_" + kind + "_dark.png", kind, 0.25, 0.27, 0.31);
  }
  Marks(dir);
  ButtonFaces(dir);
  InfoSign(dir);
  ScanButtons(dir + "/../result");
  Spinner(dir);
  SearchGlyphs(dir);
  TreeChevrons(dir);
  FileIcons(dir);
  NavGlyphs(dir);
  DiskSign(dir);
  ThumbDefault(dir + "/thumb_default.png");
  BrokenFile(dir + "/Broken_file.png");
  return 0;
}
