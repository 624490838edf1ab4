#ifndef RESOURCE_RESOURCE_MODULE_H_
#define RESOURCE_RESOURCE_MODULE_H_

// The exports of the resource module (libResource.so beside the program).
// Its bitmaps are found through plat::LoadModule(u"Resource.dll") and
// plat::FindModuleResource / plat::LoadModuleBitmap:
//   "IDB_FOLDER_CHECKFLAG_BMP" (type BITMAP): a row of 16 x 16 check-box
//     images on magenta (the mask colour): 0 empty, 1 not ticked, 2 partly
//     ticked, 3 ticked.
//   "IDB_LISTITEMS" (type PNG): a row of 16 x 16 tree icons on a
//     transparent background: 0 all types, 1 other, 2 music and video,
//     3 pictures, 4 documents, 5 archives, 6 volumes and folders, 7 dates.

#include <stdint.h>

extern "C" {

// Resource number of the skin archive (a zip of the skin folder).
enum { kSkinResourceId = 17 };

struct ResourceBlock {
  uint8_t* data;
  uint64_t size;
};

// Fills |block| with a copy of resource |id| in memory from malloc: the
// caller keeps it as long as it likes and releases it with free(). Returns
// 0, or -1 (the block untouched) for an unknown number, a null block or
// when memory runs out.
int GetResource(int id, ResourceBlock* block);

}  // extern "C"

#endif  // RESOURCE_RESOURCE_MODULE_H_
