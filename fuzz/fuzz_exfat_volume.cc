// A whole exFAT volume: the input is the image of volume D: of a simulated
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
#include "model/ExfatFileSystemModeler.h"
#include "model/FileSystemModelerFactory.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileUtil.h"
#include "platform/storage/simulated_machine.h"

namespace {

// Stored contents come from the volume: the scan cache of one input is held
// to this size (a longer store fails).
constexpr rlim_t kMaxCacheBytes = 8 << 20;
// The fewest bytes a reported set takes: a file, a stream and a name entry.
constexpr size_t kSmallestSet = 3 * 32;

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
  const base::FilePath image = fuzz::WriteInput("exfat.img", data, size);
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
  volume.SetFileSystemType(kFileSystemExFat);
  std::unique_ptr<AbstractFileSystemModeler> reader(CreateFileSystemModeler(&volume));
  if (!reader) return 0;
  auto* exfat = dynamic_cast<ExfatFileSystemModeler*>(reader.get());
  FUZZ_CHECK(exfat);
  // The clusters lie on the volume.
  FUZZ_CHECK(exfat->total_clusters() >= 1);
  FUZZ_CHECK(exfat->total_clusters() <= size / exfat->bytes_per_sector() /
                                            exfat->sectors_per_cluster());

  std::atomic<uint32_t> stop{0};
  size_t found = 0;
  const int64_t result = reader->Scan(
      &volume, &stop, nullptr,
      [&found, size](RecoverFileInfo& info) {
        std::unique_ptr<RecoverFileInfo> owned(&info);
        ++found;
        FUZZ_CHECK(!info.fileName.empty());
        FUZZ_CHECK(info.dataSize >= 0);
        ByteBuffer content;
        if (info.GetData(&content)) {
          FUZZ_CHECK(static_cast<int64_t>(content.Size()) == info.zipedDataSize);
          // Only bytes read from the volume are stored, never filling.
          FUZZ_CHECK(content.Size() == static_cast<uint64_t>(info.dataSize));
          FUZZ_CHECK(content.Size() <= size);
        }
      },
      nullptr);
  reader->Close();
  FUZZ_CHECK(result == 0 || result == AbstractFileSystemModeler::kScanFailed);
  // Each folder cluster is read once, so each set is reported once.
  FUZZ_CHECK(found <= size / kSmallestSet);
  return 0;
}
