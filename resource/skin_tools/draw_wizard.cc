// Draws the pictures of the main window's pages (resource/skin/wizardbar)
// with Cairo: the disk-list row icons, the disk information button and the
// recovery-mode icons. Run by draw_skin.sh; the output is committed.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

const double kAccent[3] = {0x2D / 255.0, 0x7F / 255.0, 0xF9 / 255.0};
const double kGrey[3] = {0.39, 0.42, 0.45};

void Rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void Accent(cairo_t* cr, double alpha = 1.0) {
  cairo_set_source_rgba(cr, kAccent[0], kAccent[1], kAccent[2], alpha);
}

// Draws on a 64 x 64 design grid into a |size| x |size| picture.
void Picture(const std::string& path, int size, const std::function<void(cairo_t*)>& draw) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, size / 64.0, size / 64.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  draw(cr);
  cairo_destroy(cr);
  if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS)
    fprintf(stderr, "cannot write %s\n", path.c_str());
  cairo_surface_destroy(s);
}

void Monitor(cairo_t* cr) {
  Rounded(cr, 6, 10, 52, 36, 5);
  Accent(cr);
  cairo_fill(cr);
  cairo_rectangle(cr, 11, 15, 42, 26);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  Accent(cr);
  cairo_rectangle(cr, 26, 46, 12, 7);
  cairo_fill(cr);
  Rounded(cr, 16, 52, 32, 5, 2);
  cairo_fill(cr);
}

void Bin(cairo_t* cr) {
  Accent(cr);
  Rounded(cr, 8, 12, 48, 7, 3);
  cairo_fill(cr);
  Rounded(cr, 24, 6, 16, 8, 3);
  cairo_fill(cr);
  cairo_move_to(cr, 13, 22);
  cairo_line_to(cr, 51, 22);
  cairo_line_to(cr, 47, 58);
  cairo_line_to(cr, 17, 58);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 3.5);
  for (double x : {25.0, 32.0, 39.0}) {
    cairo_move_to(cr, x, 29);
    cairo_line_to(cr, x, 51);
  }
  cairo_stroke(cr);
}

// A drive: a rounded slab with a light; |system| adds a window mark.
void Drive(cairo_t* cr, bool system, bool grey) {
  Rounded(cr, 5, 18, 54, 30, 6);
  if (grey)
    cairo_set_source_rgb(cr, kGrey[0], kGrey[1], kGrey[2]);
  else
    Accent(cr);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 12, 38, 24, 3);
  cairo_fill(cr);
  cairo_arc(cr, 49, 39.5, 3.5, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0.35, 0.85, 0.45);
  cairo_fill(cr);
  if (system) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (int i = 0; i < 4; ++i)
      cairo_rectangle(cr, 12 + (i % 2) * 7, 22 + (i / 2) * 7, 6, 6);
    cairo_fill(cr);
  }
}

void Disk(cairo_t* cr) {
  Rounded(cr, 6, 6, 52, 52, 8);
  cairo_set_source_rgb(cr, kGrey[0], kGrey[1], kGrey[2]);
  cairo_fill(cr);
  cairo_arc(cr, 32, 30, 18, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0.92, 0.93, 0.95);
  cairo_fill(cr);
  cairo_arc(cr, 32, 30, 5, 0, 2 * M_PI);
  Accent(cr);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, 38, 36);
  cairo_line_to(cr, 50, 52);
  cairo_stroke(cr);
}

void Info(cairo_t* cr) {
  cairo_arc(cr, 32, 32, 28, 0, 2 * M_PI);
  Accent(cr);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_arc(cr, 32, 19, 5, 0, 2 * M_PI);
  cairo_fill(cr);
  Rounded(cr, 27.5, 28, 9, 22, 3);
  cairo_fill(cr);
}

void Document(cairo_t* cr) {
  cairo_move_to(cr, 14, 6);
  cairo_line_to(cr, 40, 6);
  cairo_line_to(cr, 52, 18);
  cairo_line_to(cr, 52, 58);
  cairo_line_to(cr, 14, 58);
  cairo_close_path(cr);
  Accent(cr);
  cairo_fill(cr);
}

void ModeDeleted(cairo_t* cr) {
  Document(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 4);
  cairo_move_to(cr, 24, 30);
  cairo_line_to(cr, 42, 48);
  cairo_move_to(cr, 42, 30);
  cairo_line_to(cr, 24, 48);
  cairo_stroke(cr);
}

void ModeFormat(cairo_t* cr) {
  Drive(cr, false, false);
  Accent(cr);
  cairo_set_line_width(cr, 4);
  cairo_arc(cr, 32, 33, 26, M_PI * 1.15, M_PI * 1.85);
  cairo_stroke(cr);
  cairo_move_to(cr, 52, 6);
  cairo_line_to(cr, 55, 16);
  cairo_line_to(cr, 45, 16);
  cairo_stroke(cr);
}

void ModeUsb(cairo_t* cr) {
  Accent(cr);
  Rounded(cr, 18, 22, 28, 38, 5);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, kGrey[0], kGrey[1], kGrey[2]);
  cairo_rectangle(cr, 22, 4, 20, 18);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 26, 9, 4, 5);
  cairo_rectangle(cr, 34, 9, 4, 5);
  cairo_fill(cr);
}

void ModePartition(cairo_t* cr) {
  Accent(cr);
  Rounded(cr, 4, 20, 34, 26, 5);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, kGrey[0], kGrey[1], kGrey[2]);
  cairo_set_line_width(cr, 3);
  const double dash[] = {5, 4};
  cairo_set_dash(cr, dash, 2, 0);
  Rounded(cr, 42, 20, 18, 26, 5);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
}

void ModeDeep(cairo_t* cr) {
  Accent(cr);
  cairo_set_line_width(cr, 7);
  cairo_arc(cr, 27, 27, 17, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 9);
  cairo_move_to(cr, 40, 40);
  cairo_line_to(cr, 56, 56);
  cairo_stroke(cr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: draw_wizard <skin/wizardbar folder>\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  // Row icons, shown at 17 x 17.
  Picture(dir + "ico_desktop.png", 34, Monitor);
  Picture(dir + "icon_recyclebin.png", 34, Bin);
  Picture(dir + "ico_disk.png", 34, Disk);
  Picture(dir + "ico_part.png", 34, [](cairo_t* cr) { Drive(cr, false, false); });
  Picture(dir + "ico_sys_part.png", 34, [](cairo_t* cr) { Drive(cr, true, false); });
  // Shown from its source rectangle 0,0,17,17.
  Picture(dir + "btn_part_info.png", 17, Info);
  // Recovery modes, shown at 48 x 48.
  Picture(dir + "mode_deleted.png", 96, ModeDeleted);
  Picture(dir + "mode_format.png", 96, ModeFormat);
  Picture(dir + "mode_usb.png", 96, ModeUsb);
  Picture(dir + "mode_recycle.png", 96, Bin);
  Picture(dir + "mode_partition.png", 96, ModePartition);
  Picture(dir + "mode_deep.png", 96, ModeDeep);
  return 0;
}
