/*
 * Turns raw fuzz bytes into a volume of a simulated machine. LoadVolumeImage writes the image and
 * a description that names it, points the environment variable at that description, reloads the
 * machine and then restarts the scan cache. Process-wide settings are made once, before the first
 * image is written.
 */
#include "fuzz/volume_fuzz_support.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <string>

#include "base/files/file_util.h"
#include "fuzz/fuzz_support.h"
#include "model/ContentCipher.h"
#include "model/RestoreFileUtil.h"
#include "platform/storage/simulated_machine.h"

namespace fuzz {

namespace {

constexpr rlim_t kMaxCacheBytes = 8 << 20;

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  ContentCipher::Get()->LoadOrCreateKeyFile(WorkDir());
  // By default this signal kills a process that writes past the limit set below; ignored, the
  // write fails with an error instead.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = {kMaxCacheBytes, kMaxCacheBytes};
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

bool LoadVolumeImage(std::string_view imageName, const uint8_t* data, size_t size) {
  SetUpOnce();
  const base::FilePath image = WriteInput(imageName, data, size);
  const std::string description = "[machine]\nsystem_drive = C\n\n[drive 0]\nimage = " +
                                  image.value() + "\n\n[volume D]\nextent = 0 0 " +
                                  std::to_string(size) + "\n";
  const base::FilePath machine = WriteInput("machine.ini", description);
  setenv(plat::kMachineEnvironmentVariable, machine.value().c_str(), 1);
  plat::ReloadMachineForTesting();
  FUZZ_CHECK(plat::IsSimulatedMachine());
  // Only an empty input may be refused; a machine error for any other size is a broken
  // expectation.
  if (!plat::GetMachineError().empty()) {
    FUZZ_CHECK(size == 0);
    return false;
  }
  RestoreFileUtil* cache = RestoreFileUtil::GetInstance();
  if (!cache->GetFilePath().empty()) base::DeleteFile(cache->GetFilePath());
  FUZZ_CHECK(cache->InitIn(WorkDir(), [] { return uint64_t{7}; }));
  return true;
}

}  // namespace fuzz
