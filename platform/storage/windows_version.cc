/*
 * Hands the current machine's Windows version to the caller, refusing a null pointer.
 */
#include "platform/storage/windows_version.h"

#include "platform/storage/machine.h"

namespace plat {

bool GetVersionEx(OsVersionInfo* info) {
  if (!info) return false;
  *info = CurrentMachine()->Version();
  return true;
}

}  // namespace plat
