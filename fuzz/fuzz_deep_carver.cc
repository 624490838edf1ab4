// The deep-scan carver and each of its recognisers on raw bytes: every
// reported file lies inside the input, and a recogniser's walk from the
// start of the input ends inside it.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "wendmoor/carver/carver.h"
#include "wendmoor/carver/data_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wendmoor;
  MemorySource source(data, size);
  static Carver* carver = new Carver();
  uint64_t last = 0;
  carver->Run(&source, nullptr,
              [&](uint64_t offset, const std::string& ext, const uint8_t* content, size_t length) {
                FUZZ_CHECK(offset % kSectorSize == 0 && offset >= last);
                FUZZ_CHECK(length > 0 && offset + length <= size);
                FUZZ_CHECK(std::memcmp(content, data + offset, length) == 0);
                FUZZ_CHECK(!ext.empty());
                last = offset + length;
              });

  // Each walk on its own, whatever the first bytes say.
  static const auto recognisers = MakeRecognisers();
  DataView view(&source);
  for (const auto& r : recognisers) {
    auto found = r->Measure(view, 0);
    if (found) FUZZ_CHECK(found->length > 0 && found->length <= size);
  }
  return 0;
}
