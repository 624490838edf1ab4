#ifndef TESTS_PLATFORM_STORAGE_STORAGE_TEST_UTIL_H_
#define TESTS_PLATFORM_STORAGE_STORAGE_TEST_UTIL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/files/scoped_temp_dir.h"
#include "base/strings/string16.h"

namespace storage_test {

// A temporary folder removed with its files at the end of the test.
class TempDir {
 public:
  TempDir();
  const std::string& path() const { return dir_.GetPath().value(); }
  std::string File(const std::string& name) const { return path() + "/" + name; }

 private:
  base::ScopedTempDir dir_;
};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// Bytes whose value tells their position: byte i = (i * 7 + seed) & 0xFF
// mixed with the 4 KiB block number, so misplaced reads show.
std::vector<uint8_t> PatternBytes(size_t size, uint8_t seed);

// Makes the named description the current machine (and drops it again at
// the end of the test).
class MachineScope {
 public:
  explicit MachineScope(const std::string& descriptionPath);
  ~MachineScope();
};

base::string16 Wide(const std::string& ascii);

// The simulated machine most tests use, written into dir:
//   drive 0: 8 MiB "disk0.img" on SATA with IDENTIFY ("id.bin"),
//            S.M.A.R.T. data ("smart.bin") and thresholds ("thr.bin");
//   drive 2: 4 MiB "disk2.img" on USB (SAT bridge), removable, no fixtures;
//   drive 3: 1 MiB "disk3.img" on USB with a JMicron NVMe bridge and NVMe
//            identify ("nid.bin") and health log ("health.bin") fixtures;
//   D: drive 0 at 1 MiB, 2 MiB long, free 1000 bytes;
//   E: drive 0 at 4 MiB (1 MiB) followed by drive 2 at 0 (1 MiB);
//   F: drive 2 at 1 MiB, 1 MiB long;
//   Windows 6.1.7601 Service Pack 1, system drive D.
// Returns the description's path.
std::string WriteStandardMachine(const TempDir& dir);
constexpr uint64_t kMiB = 1024 * 1024;

}  // namespace storage_test

#endif  // TESTS_PLATFORM_STORAGE_STORAGE_TEST_UTIL_H_
