// A whole FAT volume: the input is the image of volume D: of a simulated
// machine; it is opened, scanned, and each found file's stored content is
// read back from the scan cache.
#include <atomic>
#include <memory>
#include <string>

#include "common/byte_buffer.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/volume_fuzz_support.h"
#include "model/FatFileSystemModeler.h"
#include "model/FileSystemModelerFactory.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::LoadVolumeImage("fat.img", data, size)) return 0;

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
