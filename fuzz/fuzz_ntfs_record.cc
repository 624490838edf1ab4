// One MFT record: the update-sequence fixup, the attribute walk and the run
// lists, without a volume behind it.
#include <cstring>
#include <limits>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "model/NtfsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The run-list decoder on the raw bytes.
  std::vector<DataRun> runs;
  if (DecodeDataRuns(data, size, &runs)) {
    FUZZ_CHECK(runs.size() <= size);
    for (const DataRun& run : runs) {
      if (run.lcn == DataRun::kSparse) continue;
      FUZZ_CHECK(run.lcn <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) -
                                run.length);
    }
  }

  // The fixup works in place on a record of the input's size.
  std::vector<uint8_t> record(data, data + size);
  const bool fixed = ApplyFixup(record.data(), record.size());
  FUZZ_CHECK(!fixed || size >= 8);
  // Bytes other than the last two of each 512-byte sector stay as they were.
  for (size_t i = 0; i < size; ++i)
    if (i % 512 < 510) FUZZ_CHECK(record[i] == data[i]);

  for (int mode : {CNtfsFile::kFull, CNtfsFile::kNameOnly, CNtfsFile::kNoList}) {
    CNtfsFile file(nullptr);
    file.Parse(42, record.data(), record.size(), mode);
    const FoundEntry& entry = file.entry();
    FUZZ_CHECK(entry.recordNumber == 42);
    FUZZ_CHECK(entry.name[entry.nameLength] == 0);
    FUZZ_CHECK(file.record().size() == size);
    if (mode == CNtfsFile::kNameOnly) {
      FUZZ_CHECK(file.dataAttributes().empty());
      FUZZ_CHECK(file.bitmapAttribute() == nullptr);
    }
    for (const auto& attribute : file.dataAttributes()) {
      FUZZ_CHECK(attribute != nullptr);
      FUZZ_CHECK(attribute->residentValue.size() <= size);
      if (attribute->nonResident) FUZZ_CHECK(attribute->residentValue.empty());
      FUZZ_CHECK(attribute->attributeOffset < size);
    }
  }
  return 0;
}
