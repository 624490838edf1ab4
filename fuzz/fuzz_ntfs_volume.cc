// A whole NTFS volume: the input is the image of volume D: of a simulated
// machine; it is opened, scanned, and each found file's stored content is
// read back from the scan cache.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <atomic>
#include <memory>
#include <string>

#include "base/files/file_util.h"
#include "common/byte_buffer.h"
#include "fuzz/fuzz_support.h"
#include "model/ContentCipher.h"
#include "model/FileSystemModelerFactory.h"
#include "model/NtfsFileSystemModeler.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileUtil.h"
#include "platform/storage/simulated_machine.h"

namespace {

// A crafted record may claim a file of up to 4 GiB that reads as zeros; the
// scan cache of one input is held to this size (a longer store fails).
constexpr rlim_t kMaxCacheBytes = 8 << 20;

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  const base::FilePath& dir = fuzz::WorkDir();
  ContentCipher::Get()->LoadOrCreateKeyFile(dir);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = {kMaxCacheBytes, kMaxCacheBytes};
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  const base::FilePath& dir = fuzz::WorkDir();
  const base::FilePath image = fuzz::WriteInput("ntfs.img", data, size);
  const std::string description = "[machine]\nsystem_drive = C\n\n[drive 0]\nimage = " +
                                  image.value() + "\n\n[volume D]\nextent = 0 0 " +
                                  std::to_string(size) + "\n";
  const base::FilePath machine = fuzz::WriteInput("machine.ini", description);
  setenv(plat::kMachineEnvironmentVariable, machine.value().c_str(), 1);
  plat::ReloadMachineForTesting();
  // An empty image makes no volume.
  FUZZ_CHECK(plat::IsSimulatedMachine());
  if (!plat::GetMachineError().empty()) {
    FUZZ_CHECK(size == 0);
    return 0;
  }

  // A fresh scan cache for every input.
  RestoreFileUtil* cache = RestoreFileUtil::GetInstance();
  if (!cache->GetFilePath().empty()) base::DeleteFile(cache->GetFilePath());
  FUZZ_CHECK(cache->InitIn(dir, [] { return uint64_t{7}; }));

  PartitionerInfo volume;
  volume.SetName(u"D:");
  volume.SetFileSystemType(kFileSystemNtfs);
  std::unique_ptr<AbstractFileSystemModeler> reader(CreateFileSystemModeler(&volume));
  if (!reader) return 0;

  std::atomic<uint32_t> stop{0};
  size_t found = 0;
  double lastPercent = -1;
  reader->Scan(
      &volume, &stop, nullptr,
      [&found](RecoverFileInfo& info) {
        std::unique_ptr<RecoverFileInfo> owned(&info);
        ++found;
        FUZZ_CHECK(!info.fileName.empty());
        ByteBuffer content;
        if (info.GetData(&content))
          FUZZ_CHECK(static_cast<int64_t>(content.Size()) == info.zipedDataSize);
      },
      [&lastPercent](double percent, int seconds) {
        FUZZ_CHECK(percent >= 0 && percent <= 100);
        FUZZ_CHECK(seconds >= 0);
        lastPercent = percent;
      });
  reader->Close();
  auto* ntfs = dynamic_cast<NtfsFileSystemModeler*>(reader.get());
  if (ntfs) FUZZ_CHECK(found <= ntfs->recordCount());
  return 0;
}
