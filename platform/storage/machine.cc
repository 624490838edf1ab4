/*
 * Keeps the one current Machine of the process and implements what real and simulated machines
 * share. CurrentMachine creates it on demand and hands out shared ownership; the reset and test
 * functions only swap the slot. Each access to the slot takes the same mutex.
 */
#include "platform/storage/machine.h"

#include <sys/statvfs.h>

#include <cstdlib>
#include <mutex>

#include "platform/storage/request_log.h"
#include "platform/storage/simulated_machine.h"

namespace plat {

namespace {

std::mutex& MachineMutex() {
  static std::mutex mutex;
  return mutex;
}

// Callers must hold MachineMutex while they use the returned reference.
std::shared_ptr<Machine>& MachineSlot() {
  static std::shared_ptr<Machine> machine;
  return machine;
}

}  // namespace

uint64_t VolumeEntry::Size() const {
  uint64_t total = 0;
  for (const DiskExtent& e : extents) total += e.length;
  return total;
}

// The pointer refers into volumes_ and is valid only while the machine lives and the list is
// unchanged.
const VolumeEntry* Machine::FindVolume(char letter) const {
  for (const VolumeEntry& v : volumes_)
    if (v.letter == letter) return &v;
  return nullptr;
}

OsVersionInfo DefaultWindowsVersion() {
  OsVersionInfo info;
  info.majorVersion = 10;
  info.minorVersion = 0;
  info.buildNumber = 19045;
  info.platformId = kVerPlatformWin32Nt;
  info.productType = kVerNtWorkstation;
  return info;
}

OsVersionInfo Machine::Version() const { return DefaultWindowsVersion(); }

// Returns false for an unknown letter, a failed statvfs or a volume with no known free space; the
// outputs are then left untouched.
bool Machine::FreeSpace(char letter, uint64_t* freeToCaller, uint64_t* total,
                        uint64_t* totalFree) const {
  const VolumeEntry* v = FindVolume(letter);
  if (!v) return false;
  if (!v->mountPoint.empty()) {
    struct statvfs st;
    if (statvfs(v->mountPoint.c_str(), &st) != 0) return false;
    // Block counts are in units of f_frsize; f_bsize serves only when that is 0. With a unit of
    // 4096, 1000 blocks are 4096000 bytes.
    const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    *total = static_cast<uint64_t>(st.f_blocks) * unit;
    *totalFree = static_cast<uint64_t>(st.f_bfree) * unit;
    *freeToCaller = static_cast<uint64_t>(st.f_bavail) * unit;
    return true;
  }
  // Free space is capped at the volume size, so 10 GB free on an 8 GB volume reports 8 GB.
  if (v->hasFreeBytes) {
    *total = v->Size();
    *totalFree = *freeToCaller = v->freeBytes < *total ? v->freeBytes : *total;
    return true;
  }
  return false;
}

std::shared_ptr<Machine> CurrentMachine() {
  std::lock_guard<std::mutex> lock(MachineMutex());
  std::shared_ptr<Machine>& slot = MachineSlot();
  // Creation runs under the lock, so concurrent first callers share one machine. The mutex is not
  // recursive: code run during creation must not call CurrentMachine.
  if (!slot) {
    const char* path = getenv(kMachineEnvironmentVariable);
    if (path && *path)
      slot = LoadSimulatedMachine(path);
    else
      slot = CreateLinuxMachine();
  }
  return slot;
}

// Holders of the old pointer keep their machine alive; the next CurrentMachine call reads the
// environment variable again.
void ResetCurrentMachine() {
  std::lock_guard<std::mutex> lock(MachineMutex());
  MachineSlot().reset();
}

void SetMachineForTesting(std::shared_ptr<Machine> machine) {
  std::lock_guard<std::mutex> lock(MachineMutex());
  MachineSlot() = std::move(machine);
}

void ReloadMachineForTesting() {
  ResetCurrentMachine();
  StopIoRequestLog();
}

bool IsSimulatedMachine() { return CurrentMachine()->simulated(); }

std::string GetMachineError() { return CurrentMachine()->error(); }

}  // namespace plat
