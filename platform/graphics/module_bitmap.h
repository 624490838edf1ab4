#ifndef PLATFORM_GRAPHICS_MODULE_BITMAP_H_
#define PLATFORM_GRAPHICS_MODULE_BITMAP_H_

#include <cairo.h>

#include "base/native_library.h"

namespace plat {

// The module's bitmap resource |name| (type kResourceTypeBitmap) decoded to
// a new surface (caller destroys it); null when the module has no such
// bitmap or it cannot be decoded.
cairo_surface_t* LoadModuleBitmap(base::NativeLibrary module, const char16_t* name);

}  // namespace plat

#endif  // PLATFORM_GRAPHICS_MODULE_BITMAP_H_
