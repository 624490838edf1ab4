/*
 * Cuts a horizontal strip into cells of one size, each copied to a surface of its own, and paints
 * them by index. The list owns these copies and frees them in its destructor, so the strip may go
 * as soon as Add returns.
 */
#include "uibase/image_list.h"

#include <cairo.h>

#include <cstdint>
#include <cstring>

namespace uibase {

CImageList::CImageList(int cx, int cy) : cx_(cx), cy_(cy) {}

CImageList::~CImageList() {
  for (cairo_surface_t* s : images_)
    cairo_surface_destroy(s);
}

int CImageList::Add(cairo_surface_t* strip, int mask) {
  if (!strip || cx_ <= 0 || cy_ <= 0 || cairo_surface_status(strip) != CAIRO_STATUS_SUCCESS)
    return -1;
  cairo_surface_flush(strip);
  const int width = cairo_image_surface_get_width(strip);
  const int height = cairo_image_surface_get_height(strip);
  if (height < cy_ || width < cx_)
    return -1;
  const int first = GetImageCount();
  // Only whole cells count: a strip 50 wide with cx_ 16 gives cells at 0, 16 and 32, and the last
  // 2 pixels are dropped.
  for (int left = 0; left + cx_ <= width; left += cx_) {
    cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx_, cy_);
    cairo_t* cr = cairo_create(cell);
    // SOURCE copies the strip's alpha as it is instead of blending it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, strip, -left, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    if (mask >= 0) {
      cairo_surface_flush(cell);
      unsigned char* data = cairo_image_surface_get_data(cell);
      const int stride = cairo_image_surface_get_stride(cell);
      for (int y = 0; y < cy_; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        // Only fully opaque pixels are compared; there the premultiplied colour equals the plain
        // one, so it can be matched with the mask directly.
        for (int x = 0; x < cx_; ++x)
          if ((row[x] & 0xFF000000u) == 0xFF000000u &&
              (row[x] & 0xFFFFFFu) == static_cast<uint32_t>(mask))
            row[x] = 0;
      }
      cairo_surface_mark_dirty(cell);
    }
    images_.push_back(cell);
  }
  return first;
}

void CImageList::Draw(HDC hdc, int index, int x, int y) const {
  if (!hdc || index < 0 || index >= GetImageCount())
    return;
  cairo_save(hdc);
  cairo_set_source_surface(hdc, images_[index], x, y);
  cairo_paint(hdc);
  cairo_restore(hdc);
}

}  // namespace uibase
