/*
 * Loads shared libraries under Windows-style module names and finds named resources in them. A
 * name becomes a path, the path a library handle, and the handle leads to an exported function
 * that returns the resource table. A lookup hands out the pointer stored in that table without
 * copying the bytes, so the library must outlive their use.
 */
#include "platform/module_resource.h"

#include <string>

#include "base/path_service.h"
#include "base/strings/string_util.h"
#include "base/strings/utf_string_conversions.h"
#include "platform/module_resource_table.h"

namespace plat {

namespace {

constexpr std::string_view kDllSuffix = ".dll";

}  // namespace

base::FilePath ModulePath(const char16_t* name) {
  if (!name || !*name) return base::FilePath();
  std::string utf8 = base::UTF16ToUTF8(name);
  if (utf8.find('/') != std::string::npos) return base::FilePath(utf8);
  // Only a longer name loses the suffix: "Skin.dll" becomes "Skin", while a bare ".dll" stays as
  // it is.
  if (utf8.size() > kDllSuffix.size() &&
      base::EqualsCaseInsensitiveASCII(
          std::string_view(utf8).substr(utf8.size() - kDllSuffix.size()), kDllSuffix))
    utf8.resize(utf8.size() - kDllSuffix.size());
  base::FilePath folder;
  if (!base::PathService::Get(base::DIR_EXE, &folder)) return base::FilePath();
  return folder.Append(base::GetNativeLibraryName(utf8));
}

base::NativeLibrary LoadModule(const char16_t* name) {
  base::FilePath path = ModulePath(name);
  if (path.empty()) return nullptr;
  return base::LoadNativeLibrary(path, nullptr);
}

void FreeModule(base::NativeLibrary module) { base::UnloadNativeLibrary(module); }

bool FindModuleResource(base::NativeLibrary module, const char16_t* name,
                        const char16_t* type, ModuleResourceBytes* out) {
  if (!module || !name || !type || !out) return false;
  auto table_func = reinterpret_cast<ModuleResourceTableFunc>(
      base::GetFunctionPointerFromNativeLibrary(module, kModuleResourceTableSymbol));
  if (!table_func) return false;
  uint32_t count = 0;
  const ModuleResourceEntry* table = table_func(&count);
  if (!table) return false;
  const std::string want_name = base::UTF16ToUTF8(name);
  const std::string want_type = base::UTF16ToUTF8(type);
  // The first matching entry wins. |out| is written only on a match, so a failed lookup leaves the
  // caller's values alone.
  for (uint32_t i = 0; i < count; ++i) {
    const ModuleResourceEntry& entry = table[i];
    if (!entry.name || !entry.type) continue;
    if (base::EqualsCaseInsensitiveASCII(entry.name, want_name) &&
        base::EqualsCaseInsensitiveASCII(entry.type, want_type)) {
      out->data = entry.data;
      out->size = entry.size;
      return true;
    }
  }
  return false;
}

}  // namespace plat
