/*
 * Chains the resource lookup to the in-memory decoder, reading the module's own bytes, so the
 * module must stay loaded until decoding ends.
 */
#include "platform/graphics/module_bitmap.h"

#include "platform/graphics/image_surface.h"
#include "platform/module_resource.h"

namespace plat {

cairo_surface_t* LoadModuleBitmap(base::NativeLibrary module, const char16_t* name) {
  ModuleResourceBytes bytes;
  if (!FindModuleResource(module, name, kResourceTypeBitmap, &bytes)) return nullptr;
  return DecodeImageToSurface(bytes.data, bytes.size);
}

}  // namespace plat
