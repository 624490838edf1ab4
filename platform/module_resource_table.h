#ifndef PLATFORM_MODULE_RESOURCE_TABLE_H_
#define PLATFORM_MODULE_RESOURCE_TABLE_H_

// What a resource module exports so that plat::FindModuleResource can find
// its named resources: one C function, named kModuleResourceTableSymbol,
// returning its table and the number of entries.

#include <stdint.h>

extern "C" {

struct ModuleResourceEntry {
  const char* type;     // "BITMAP", "PNG", ...
  const char* name;     // "IDB_LISTITEMS", ...
  const uint8_t* data;  // valid while the module stays loaded
  uint64_t size;
};

typedef const ModuleResourceEntry* (*ModuleResourceTableFunc)(uint32_t* count);

}  // extern "C"

namespace plat {
inline constexpr char kModuleResourceTableSymbol[] = "ModuleResourceTable";
}  // namespace plat

#endif  // PLATFORM_MODULE_RESOURCE_TABLE_H_
