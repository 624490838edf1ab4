// A whole FAT volume: the input is the image of volume D: of a simulated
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
#include "model/FatFileSystemModeler.h"
#include "model/FileSystemModelerFactory.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileUtil.h"
#include "platform/storage/simulated_machine.h"

namespace {

// The scan cache of one input is held to this size (a longer store fails).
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
  const base::FilePath image = fuzz::WriteInput("fat.img", data, size);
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
  volume.SetFileSystemType(kFileSystemFat);
  std::unique_ptr<AbstractFileSystemModeler> reader(CreateFileSystemModeler(&volume));
  if (!reader) return 0;
  auto* fat = static_cast<FatFileSystemModeler*>(reader.get());
  const int type = fat->fatType();
  FUZZ_CHECK(type == 12 || type == 16 || type == 32);

  std::atomic<uint32_t> stop{0};
  int64_t found = 0;
  const int64_t visited = reader->Scan(
      &volume, &stop, nullptr,
      [&found](RecoverFileInfo& info) {
        std::unique_ptr<RecoverFileInfo> owned(&info);
        ++found;
        FUZZ_CHECK(!info.fileName.empty());
        FUZZ_CHECK(info.fileName != u"." && info.fileName != u"..");
        ByteBuffer content;
        // Only a whole content is stored.
        if (info.GetData(&content))
          FUZZ_CHECK(static_cast<int64_t>(content.Size()) == info.dataSize);
      },
      nullptr);
  reader->Close();
  FUZZ_CHECK(visited == AbstractFileSystemModeler::kScanFailed || found <= visited);
  return 0;
}
