#ifndef PLATFORM_STORAGE_WINDOWS_VERSION_H_
#define PLATFORM_STORAGE_WINDOWS_VERSION_H_

#include <cstdint>

#include "base/strings/string16.h"

// The Windows version the program sees: a fixed modern version on Linux
// (10.0, build 19045, workstation, no service pack), or the version that the
// simulated machine's description states.
namespace plat {

inline constexpr uint32_t kVerPlatformWin32Nt = 2;
inline constexpr uint8_t kVerNtWorkstation = 1;
inline constexpr uint8_t kVerNtDomainController = 2;
inline constexpr uint8_t kVerNtServer = 3;

struct OsVersionInfo {
  uint32_t majorVersion = 0;
  uint32_t minorVersion = 0;
  uint32_t buildNumber = 0;
  uint32_t platformId = 0;
  base::string16 servicePackText;  // e.g. u"Service Pack 3", or empty
  uint16_t servicePackMajor = 0;
  uint16_t servicePackMinor = 0;
  uint16_t suiteMask = 0;
  uint8_t productType = 0;
};

// The extended version record. Always succeeds.
bool GetVersionEx(OsVersionInfo* info);

}  // namespace plat

#endif  // PLATFORM_STORAGE_WINDOWS_VERSION_H_
