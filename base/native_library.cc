/*
 * Wraps dlopen, dlsym and dlclose, with ScopedNativeLibrary owning one handle and closing it on
 * destruction. Function pointers obtained from a library must not be used after it is unloaded.
 */
#include "base/native_library.h"

#include <dlfcn.h>

namespace base {

NativeLibrary LoadNativeLibrary(const FilePath& library_path, std::string* error) {
  void* library = dlopen(library_path.value().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library && error) {
    // dlerror may return null, hence the fixed text as a fallback.
    const char* message = dlerror();
    *error = message ? message : "dlopen failed";
  }
  return library;
}

void UnloadNativeLibrary(NativeLibrary library) {
  if (library)
    dlclose(library);
}

void* GetFunctionPointerFromNativeLibrary(NativeLibrary library, const char* name) {
  if (!library || !name)
    return nullptr;
  return dlsym(library, name);
}

std::string GetNativeLibraryName(std::string_view name) {
  return "lib" + std::string(name) + ".so";
}

ScopedNativeLibrary::ScopedNativeLibrary(const FilePath& library_path)
    : library_(LoadNativeLibrary(library_path, &error_)) {}

ScopedNativeLibrary::~ScopedNativeLibrary() { UnloadNativeLibrary(library_); }

void* ScopedNativeLibrary::GetFunctionPointer(const char* name) const {
  return GetFunctionPointerFromNativeLibrary(library_, name);
}

void ScopedNativeLibrary::Reset(NativeLibrary library) {
  // Resetting to the handle already held must not close it, or the object would keep an unloaded
  // library.
  if (library_ != library)
    UnloadNativeLibrary(library_);
  library_ = library;
}

// The caller now has to unload the handle; the destructor finds null and does nothing.
NativeLibrary ScopedNativeLibrary::Release() {
  NativeLibrary library = library_;
  library_ = nullptr;
  return library;
}

}  // namespace base
