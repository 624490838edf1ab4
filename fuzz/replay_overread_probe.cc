// A target that reads one byte past every input it is given: the replay
// driver must stop it (see fuzz/CMakeLists.txt).
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (data) {
    volatile uint8_t past = data[size];
    (void)past;
  }
  return 0;
}
