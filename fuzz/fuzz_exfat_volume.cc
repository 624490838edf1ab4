// A whole exFAT volume: the input is the image of volume D: of a simulated
// machine; it is opened, scanned, and each found file's stored content is
// read back from the scan cache.
#include <atomic>
#include <memory>
#include <string>

#include "common/byte_buffer.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/volume_fuzz_support.h"
#include "model/ExfatFileSystemModeler.h"
#include "model/FileSystemModelerFactory.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"

namespace {

// The fewest bytes a reported set takes: a file, a stream and a name entry.
constexpr size_t kSmallestSet = 3 * 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::LoadVolumeImage("exfat.img", data, size)) return 0;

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
