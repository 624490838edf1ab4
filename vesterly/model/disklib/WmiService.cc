/*
 * Answers whether the service counts as running by asking if sysfs is mounted at a path; the start
 * calls share that one check and mount nothing.
 */
#include "model/disklib/WmiService.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include "model/disklib/DebugOutput.h"

namespace {

constexpr char kSysfs[] = "/sys";
constexpr char16_t kStoppedState[] = u"00000001";

}  // namespace

bool IsSysfsMountedAt(const std::string& path) {
  struct statfs st;
  // A failed statfs, as for a path that does not exist, counts as not mounted.
  return statfs(path.c_str(), &st) == 0 && st.f_type == SYSFS_MAGIC;
}

bool IsWmiServiceRunning() { return IsSysfsMountedAt(kSysfs); }

bool StartWmiService() { return StartWmiServiceAt(kSysfs); }

bool EnsureWmiService() { return StartWmiService(); }

bool StartWmiServiceNow() { return StartWmiService(); }

bool StartWmiServiceAt(const std::string& path) {
  if (IsSysfsMountedAt(path)) return true;
  // Mounting is the system's business: the attempt is only reported.
  DiskDebugText(base::string16(u"sStatus.dwCurrentState:") + kStoppedState);
  // Reached only without sysfs.
  DiskDebugText(u"StartService - 1");
  DiskDebugText(u"QueryServiceStatus - 1");
  DiskDebugText(u"QueryServiceStatus - 2");
  return false;
}
