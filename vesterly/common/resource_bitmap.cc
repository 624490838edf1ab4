/*
 * Copies a resource embedded in a module into a ByteBuffer and, for pictures, has FreeImage decode
 * that copy into a Cairo surface.
 */
#include "common/resource_bitmap.h"

#include <FreeImagePlus.h>

#include "common/byte_buffer.h"
#include "platform/graphics/image_surface.h"
#include "platform/module_resource.h"

int LoadResourceBytes(const char16_t* name, const char16_t* type, base::NativeLibrary module,
                      ByteBuffer* out) {
  plat::ModuleResourceBytes bytes;
  if (!module || !out || !plat::FindModuleResource(module, name, type, &bytes) ||
      bytes.size == 0)
    return -1;
  return out->Append(bytes.data, bytes.size) ? 0 : -1;
}

cairo_surface_t* LoadResourceBitmap(const char16_t* type, const char16_t* name,
                                    base::NativeLibrary module) {
  ByteBuffer bytes;
  // Name and type swap places between these two functions, and since both have the same type a
  // mix-up still compiles.
  if (LoadResourceBytes(name, type, module, &bytes) != 0) return nullptr;
  // The memory handle refers to the buffer without copying it, so |bytes| must outlive |memory|.
  fipMemoryIO memory(bytes.Data(), static_cast<DWORD>(bytes.Size()));
  fipImage image;
  if (!image.loadFromMemory(memory)) return nullptr;
  return plat::SurfaceFromFreeImage(image);
}
