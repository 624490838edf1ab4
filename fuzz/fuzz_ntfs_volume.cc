// A whole NTFS volume: the input is the image of volume D: of a simulated
// machine; it is opened, scanned, and each found file's stored content is
// read back from the scan cache.
#include <atomic>
#include <memory>
#include <string>

#include "common/byte_buffer.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/volume_fuzz_support.h"
#include "model/FileSystemModelerFactory.h"
#include "model/NtfsFileSystemModeler.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/ScanProgressMeter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::LoadVolumeImage("ntfs.img", data, size)) return 0;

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
        FUZZ_CHECK(seconds >= ScanProgressMeter::kUnknownSecondsLeft);
        lastPercent = percent;
      });
  reader->Close();
  auto* ntfs = dynamic_cast<NtfsFileSystemModeler*>(reader.get());
  if (ntfs) FUZZ_CHECK(found <= ntfs->recordCount());
  return 0;
}
