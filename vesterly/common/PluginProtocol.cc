/*
 * Ties a library handle to the shared entry slots: loading fills the slots from the library's
 * exports, unloading empties them and frees the library.
 */
#include "common/PluginProtocol.h"

#include "base/files/file_path.h"
#include "base/native_library.h"
#include "common/PluginEntryPoints.h"

namespace rf {
namespace plugin {

PluginProtocol::PluginProtocol(const base::string16& path)
    : module_(nullptr), path_(path) {}

PluginProtocol::~PluginProtocol() = default;

int PluginProtocol::Load() {
  if (path_.empty()) return -1;
  base::NativeLibrary library =
      base::LoadNativeLibrary(base::FilePath::FromUTF16(path_), nullptr);
  if (!library) return -1;
  // The old library goes only after the new one has loaded, so a failed reload leaves the object
  // as it was.
  Unload();
  module_ = library;
  SetPluginEntryPoints(
      module_,
      reinterpret_cast<OpenViewDialogFunc>(
          base::GetFunctionPointerFromNativeLibrary(module_, kOpenViewDialogName)),
      reinterpret_cast<GetPluginVersionFunc>(
          base::GetFunctionPointerFromNativeLibrary(module_, kGetPluginVersionName)));
  return 0;
}

void PluginProtocol::Unload() {
  if (!module_) return;
  // Cleared before the library is freed, so that later calls do not fetch a pointer into unmapped
  // code.
  ClearPluginEntryPoints(module_);
  base::UnloadNativeLibrary(module_);
  module_ = nullptr;
}

}  // namespace plugin
}  // namespace rf
