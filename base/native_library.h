#ifndef BASE_NATIVE_LIBRARY_H_
#define BASE_NATIVE_LIBRARY_H_

#include <string>
#include <string_view>

#include "base/files/file_path.h"

namespace base {

// A shared library loaded with dlopen.
using NativeLibrary = void*;

// Loads the library (symbols resolved at once, kept local). Returns null on
// failure and then fills |error| (when given) with the loader's message.
NativeLibrary LoadNativeLibrary(const FilePath& library_path, std::string* error);
void UnloadNativeLibrary(NativeLibrary library);
// Null when the library is null or lacks the symbol.
void* GetFunctionPointerFromNativeLibrary(NativeLibrary library, const char* name);
// "Wendmoor" -> "libWendmoor.so".
std::string GetNativeLibraryName(std::string_view name);

// Unloads its library when it goes.
class ScopedNativeLibrary {
 public:
  ScopedNativeLibrary() = default;
  explicit ScopedNativeLibrary(NativeLibrary library) : library_(library) {}
  explicit ScopedNativeLibrary(const FilePath& library_path);
  ~ScopedNativeLibrary();
  ScopedNativeLibrary(const ScopedNativeLibrary&) = delete;
  ScopedNativeLibrary& operator=(const ScopedNativeLibrary&) = delete;

  bool is_valid() const { return library_ != nullptr; }
  NativeLibrary get() const { return library_; }
  void* GetFunctionPointer(const char* name) const;
  void Reset(NativeLibrary library);
  NativeLibrary Release();
  // The loader's message when loading by path failed.
  const std::string& error() const { return error_; }

 private:
  NativeLibrary library_ = nullptr;
  std::string error_;
};

}  // namespace base

#endif  // BASE_NATIVE_LIBRARY_H_
