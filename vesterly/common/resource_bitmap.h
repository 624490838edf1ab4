#ifndef COMMON_RESOURCE_BITMAP_H_
#define COMMON_RESOURCE_BITMAP_H_

#include <cairo.h>

#include "base/native_library.h"

class ByteBuffer;

// Appends the bytes of resource |name| of |type| in |module| (from
// plat::LoadModule) to |out|: 0, or -1 for a missing module, an unknown or
// empty resource or when the buffer cannot take it.
int LoadResourceBytes(const char16_t* name, const char16_t* type, base::NativeLibrary module,
                      ByteBuffer* out);

// The picture of resource |name| of |type| (u"PNG", ...) in |module|,
// decoded by FreeImage into a new ARGB surface (caller destroys it); null
// when the resource is missing or is no picture.
cairo_surface_t* LoadResourceBitmap(const char16_t* type, const char16_t* name,
                                    base::NativeLibrary module);

#endif  // COMMON_RESOURCE_BITMAP_H_
