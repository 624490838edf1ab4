#ifndef UIBASE_IMAGE_LIST_H_
#define UIBASE_IMAGE_LIST_H_

#include <vector>

#include "uibase/window_system.h"

namespace uibase {

// A list of equal-sized pictures cut from strips; pixels of the mask colour
// become transparent. Drawn by index.
class CImageList {
 public:
  CImageList(int cx, int cy);
  ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  // Adds every whole cell of |strip| (left to right); the strip stays the
  // caller's. |mask| is 0xRRGGBB, or -1 for none. The index of the first
  // added image, or -1 when the strip holds no cell.
  int Add(cairo_surface_t* strip, int mask);
  int GetImageCount() const { return static_cast<int>(images_.size()); }
  SIZE GetImageSize() const { return SIZE{cx_, cy_}; }
  // Nothing for an index out of range.
  void Draw(HDC hdc, int index, int x, int y) const;

 private:
  int cx_;
  int cy_;
  std::vector<cairo_surface_t*> images_;
};

}  // namespace uibase

#endif  // UIBASE_IMAGE_LIST_H_
