#ifndef PLATFORM_MODULE_RESOURCE_H_
#define PLATFORM_MODULE_RESOURCE_H_

#include <stdint.h>

#include "base/files/file_path.h"
#include "base/native_library.h"

namespace plat {

// Resource type of bitmaps (BMP files).
inline constexpr char16_t kResourceTypeBitmap[] = u"BITMAP";

// Where a module name leads: a name with a '/' is a path as it stands;
// otherwise "Name.dll" (or "Name") is libName.so in the program folder.
base::FilePath ModulePath(const char16_t* name);

// Loads a module by name (see ModulePath); null when it cannot be loaded.
// Free it with FreeModule (or hold it in a base::ScopedNativeLibrary).
base::NativeLibrary LoadModule(const char16_t* name);
void FreeModule(base::NativeLibrary module);

struct ModuleResourceBytes {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
};

// Finds a resource of a module by name and type (ASCII case ignored). The
// bytes belong to the module and stay valid while it is loaded. False for a
// null module, a module without a resource table or an unknown resource.
bool FindModuleResource(base::NativeLibrary module, const char16_t* name,
                        const char16_t* type, ModuleResourceBytes* out);

}  // namespace plat

#endif  // PLATFORM_MODULE_RESOURCE_H_
