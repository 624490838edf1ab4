#ifndef VESTERLY_DUI_SCANPARAMS_H_
#define VESTERLY_DUI_SCANPARAMS_H_

#include <cstdint>

// The scan request the main window fills and owns; the controller keeps its
// address from the scan start on.
struct ScanParams {
  // -1 unset, 0 quick scan, 1 deep scan, 2 formatted-volume scan.
  int32_t mode = -1;
  // -1 unset, 0 all files, 1 pictures, 2 music, 3 documents, 4 video,
  // 5 archives, 6 other.
  int32_t fileType = -1;
  // 0 the chosen volumes, 1 desktop folders, 2 recycle-bin folders.
  int32_t scope = 0;

  void Reset() {
    mode = -1;
    fileType = -1;
    scope = 0;
  }
};

#endif  // VESTERLY_DUI_SCANPARAMS_H_
