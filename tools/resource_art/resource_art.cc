// Draws the resource module's bitmaps:
//   resource_art <output folder>
// writes IDB_FOLDER_CHECKFLAG_BMP.bmp (tree check states, magenta mask)
// and IDB_LISTITEMS.png (the result trees' icons, transparent background).
// The same Cairo gives the same bytes on every run.
#include <cairo.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "platform/graphics/shell_icon.h"

namespace {

// The side of one square cell in pixels. The drawing functions use fixed coordinates made for 16,
// so a new value here would not scale them.
constexpr int kCell = 16;

// Colour parts from 0 to 1, as Cairo takes them.
struct Rgb {
  double r, g, b;
};

constexpr Rgb kAccent{0.16, 0.47, 0.85};
constexpr Rgb kBorder{0.45, 0.49, 0.55};
constexpr Rgb kWhite{1, 1, 1};

void SetColor(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Leaves the outline as the current path for the caller to fill or stroke. Four quarter arcs run
// clockwise from the top right corner, and Cairo joins them with the straight sides. The new
// sub-path keeps a line from being drawn from an earlier point to the first arc.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -1.5708, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, 1.5708);
  cairo_arc(cr, x + r, y + h - r, r, 1.5708, 3.14159);
  cairo_arc(cr, x + r, y + r, r, 3.14159, 4.71239);
  cairo_close_path(cr);
}

// --- Check states: 0 none, 1 not ticked, 2 partly ticked, 3 ticked. ---

// The box is pixel-aligned, so only its inside is anti-aliased and no
// blended pixel touches the magenta mask.
void DrawCheckBox(cairo_t* cr, int state) {
  // State 0 keeps its cell in the plain mask colour, so nothing is shown for it.
  if (state == 0) return;
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_rectangle(cr, 2, 2, 12, 12);
  SetColor(cr, state == 3 ? kAccent : kBorder);
  cairo_fill(cr);
  // The 10 pixel square over the 12 pixel one leaves a frame one pixel wide. In state 3 both have
  // the accent colour, so the box looks solid.
  cairo_rectangle(cr, 3, 3, 10, 10);
  SetColor(cr, state == 3 ? kAccent : kWhite);
  cairo_fill(cr);
  // Smoothing returns only for the marks. The tick with its 1.8 wide line reaches from about 4.1
  // to 12.1 across, which stays within the inner square from 3 to 13.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  if (state == 2) {
    cairo_rectangle(cr, 5, 5, 6, 6);
    SetColor(cr, kAccent);
    cairo_fill(cr);
  } else if (state == 3) {
    cairo_set_line_width(cr, 1.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 5.0, 8.2);
    cairo_line_to(cr, 7.2, 10.4);
    cairo_line_to(cr, 11.2, 5.6);
    SetColor(cr, kWhite);
    cairo_stroke(cr);
  }
}

// --- Tree icons, in the order of the trees' image indexes. ---

void IconAllTypes(cairo_t* cr) {
  const Rgb colors[] = {{0.20, 0.66, 0.33}, {0.16, 0.47, 0.85}, {0.93, 0.55, 0.14}, {0.60, 0.35, 0.80}};
  for (int i = 0; i < 4; ++i) {
    // The remainder gives the column and the quotient the row: i = 3 lands at 9, 9. Squares of 6
    // at a step of 7 leave a gap of one pixel.
    RoundedRect(cr, 2 + (i % 2) * 7, 2 + (i / 2) * 7, 6, 6, 1.2);
    SetColor(cr, colors[i]);
    cairo_fill(cr);
  }
}

// Paints one of the platform's drawn icons into the cell.
void PaintIcon(cairo_t* cr, cairo_surface_t* icon) {
  cairo_set_source_surface(cr, icon, 0, 0);
  cairo_paint(cr);
  // Takes over the caller's reference, so each icon must be a fresh surface that is not used
  // again. Cairo holds its own reference while the surface is the source of |cr|.
  cairo_surface_destroy(icon);
}

void IconOther(cairo_t* cr) { PaintIcon(cr, plat::DrawGenericFileIcon(kCell)); }

void IconMedia(cairo_t* cr) {
  RoundedRect(cr, 1.5, 2.5, 13, 11, 2);
  SetColor(cr, {0.60, 0.35, 0.80});
  cairo_fill(cr);
  cairo_move_to(cr, 6, 5);
  cairo_line_to(cr, 11, 8);
  cairo_line_to(cr, 6, 11);
  cairo_close_path(cr);
  SetColor(cr, kWhite);
  cairo_fill(cr);
}

void IconPicture(cairo_t* cr) {
  // The edges lie on half pixels so that the one pixel outline covers whole ones: around 1.5 it
  // fills 1 to 2 and stays sharp.
  RoundedRect(cr, 1.5, 2.5, 13, 11, 1.5);
  SetColor(cr, {0.85, 0.93, 1.0});
  // Keeps the path after filling, so that the stroke below can outline the same shape.
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1);
  SetColor(cr, {0.20, 0.55, 0.85});
  cairo_stroke(cr);
  cairo_arc(cr, 10.5, 6, 1.5, 0, 6.2832);
  SetColor(cr, {0.98, 0.75, 0.15});
  cairo_fill(cr);
  cairo_move_to(cr, 2, 13);
  cairo_line_to(cr, 6, 7.5);
  cairo_line_to(cr, 9, 11);
  cairo_line_to(cr, 10.5, 9.5);
  cairo_line_to(cr, 14, 13);
  cairo_close_path(cr);
  SetColor(cr, {0.20, 0.66, 0.33});
  cairo_fill(cr);
}

void IconDocument(cairo_t* cr) {
  PaintIcon(cr, plat::DrawGenericFileIcon(kCell));
  SetColor(cr, kAccent);
  for (int i = 0; i < 4; ++i) {
    // Text lines at heights 6, 8, 10 and 12 over the generic file icon, the last one shorter, like
    // the end of a paragraph.
    cairo_rectangle(cr, 5, 6 + i * 2, i == 3 ? 4 : 6, 1);
    cairo_fill(cr);
  }
}

void IconArchive(cairo_t* cr) {
  RoundedRect(cr, 2.5, 2.5, 11, 11, 1.5);
  SetColor(cr, {0.93, 0.62, 0.22});
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1);
  SetColor(cr, {0.72, 0.43, 0.10});
  cairo_stroke(cr);
  SetColor(cr, {0.45, 0.27, 0.06});
  for (int i = 0; i < 4; ++i) {
    // The teeth of a zipper: single pixels that alternate between columns 7 and 8 at heights 3, 5,
    // 7 and 9, with the slider drawn below them.
    cairo_rectangle(cr, (i % 2) ? 8 : 7, 3 + i * 2, 1, 1);
    cairo_fill(cr);
  }
  cairo_rectangle(cr, 6.5, 10.5, 3, 2.5);
  cairo_fill(cr);
}

void IconFolder(cairo_t* cr) { PaintIcon(cr, plat::DrawGenericFolderIcon(kCell)); }

void IconDate(cairo_t* cr) {
  RoundedRect(cr, 1.5, 2.5, 13, 12, 1.5);
  SetColor(cr, kWhite);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1);
  SetColor(cr, kBorder);
  cairo_stroke(cr);
  cairo_rectangle(cr, 2, 3, 12, 3);
  SetColor(cr, {0.89, 0.26, 0.24});
  cairo_fill(cr);
  SetColor(cr, kBorder);
  for (int i = 0; i < 6; ++i) {
    // Six day marks in two rows of three: i = 4 gives column 1 and row 1, so 7, 11.
    cairo_rectangle(cr, 4 + (i % 3) * 3, 8 + (i / 3) * 3, 2, 2);
    cairo_fill(cr);
  }
}

// --- Files. ---

void PutLE(std::vector<uint8_t>* out, uint32_t value, int bytes) {
  // Lowest byte first, whatever the byte order of the machine: 54 in four bytes becomes 36 00 00
  // 00 in hex.
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// An uncompressed 24-bit bottom-up BMP of an RGB24 surface.
bool WriteBmp(cairo_surface_t* surface, const std::string& path) {
  // Makes Cairo finish pending drawing before the pixels are read straight from memory.
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  // BMP rows are padded to a multiple of four bytes: 5 pixels are 15 bytes and take 16, while the
  // 64 pixels of the check states take exactly 192.
  const uint32_t row = static_cast<uint32_t>((width * 3 + 3) & ~3);
  const uint32_t pixels = row * static_cast<uint32_t>(height);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  PutLE(&out, 14 + 40 + pixels, 4);
  PutLE(&out, 0, 4);
  PutLE(&out, 14 + 40, 4);
  PutLE(&out, 40, 4);
  PutLE(&out, static_cast<uint32_t>(width), 4);
  // A positive height tells readers that the bottom row comes first, which is the order of the
  // loop below; the two must change together.
  PutLE(&out, static_cast<uint32_t>(height), 4);
  PutLE(&out, 1, 2);
  PutLE(&out, 24, 2);
  PutLE(&out, 0, 4);  // no compression
  PutLE(&out, pixels, 4);
  PutLE(&out, 2835, 4);  // 72 dpi
  PutLE(&out, 2835, 4);
  PutLE(&out, 0, 4);
  PutLE(&out, 0, 4);
  for (int y = height - 1; y >= 0; --y) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(data + y * stride);
    size_t start = out.size();
    for (int x = 0; x < width; ++x) {
      // A pixel is one 32-bit number with red above green above blue, so the shifts yield the
      // blue, green, red order that BMP wants on any machine.
      out.push_back(static_cast<uint8_t>(src[x]));
      out.push_back(static_cast<uint8_t>(src[x] >> 8));
      out.push_back(static_cast<uint8_t>(src[x] >> 16));
    }
    out.resize(start + row, 0);
  }
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
  // Closes the file even after a short write, and counts a failed close as a failure, since
  // buffered bytes may be written only then.
  return fclose(f) == 0 && ok;
}

bool DrawCheckFlags(const std::string& path) {
  constexpr int kStates = 4;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kCell * kStates, kCell);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 0, 1);
  cairo_paint(cr);
  for (int state = 0; state < kStates; ++state) {
    // Restoring undoes the shift and also the line and smoothing settings of the cell, so the next
    // one starts from the defaults.
    cairo_save(cr);
    cairo_translate(cr, state * kCell, 0);
    DrawCheckBox(cr, state);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  bool ok = WriteBmp(surface, path);
  cairo_surface_destroy(surface);
  return ok;
}

bool DrawListItems(const std::string& path) {
  // The position in this table is the image index, so a new icon belongs at the end. IconFolder
  // has index 6 and is drawn from x = 96.
  void (*const icons[])(cairo_t*) = {IconAllTypes, IconOther,  IconMedia,  IconPicture,
                                     IconDocument, IconArchive, IconFolder, IconDate};
  constexpr int kCount = sizeof(icons) / sizeof(icons[0]);
  // A new ARGB surface starts out fully transparent, so no background is painted here.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCell * kCount, kCell);
  cairo_t* cr = cairo_create(surface);
  for (int i = 0; i < kCount; ++i) {
    cairo_save(cr);
    cairo_translate(cr, i * kCell, 0);
    icons[i](cr);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: resource_art <output folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  // Neither call creates the folder, so it must exist. If the first file fails, the second is not
  // attempted.
  if (!DrawCheckFlags(folder + "/IDB_FOLDER_CHECKFLAG_BMP.bmp") ||
      !DrawListItems(folder + "/IDB_LISTITEMS.png")) {
    fprintf(stderr, "resource_art: cannot write to %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
