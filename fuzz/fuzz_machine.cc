// The simulated machine's description file.
#include <algorithm>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/storage/machine_description.h"

namespace {

// The static flag limits the writing to the first input of the process; later inputs reuse the
// same files.
void MakeFixturesOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  fuzz::WriteInput("a.img", std::string(4096, '\0'));
  // The sizes fall on both sides of the checks below: 512 is the one non-empty length allowed for
  // identify and S.M.A.R.T. data, while 1024 and 100 bytes fit only the looser NVMe limit of 4096.
  fuzz::WriteInput("b.bin", std::string(512, '\x5A'));
  fuzz::WriteInput("c.bin", std::string(1024, '\x01'));
  fuzz::WriteInput("short.bin", std::string(100, '\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MakeFixturesOnce();
  // Built with an explicit length, so NUL bytes in the input reach the parser instead of ending
  // the text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Fixture names are read as given: keep the run away from device and
  // kernel files (a terminal or a pipe would wait for input).
  for (const char* special : {"dev/", "proc/", "sys/", "run/"})
    if (text.find(special) != std::string::npos) return 0;
  plat::MachineDescription description;
  std::string error;
  const bool parsed = plat::ParseMachineDescription(text, fuzz::WorkDir().value(),
                                                    &description, &error);
  if (!parsed) {
    // A rejected text must give a reason and leave no half-filled drives or volumes behind.
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(description.drives.empty() && description.volumes.empty());
    return 0;
  }
  for (size_t i = 0; i < description.drives.size(); ++i) {
    const plat::SimDriveSpec& drive = description.drives[i];
    FUZZ_CHECK(drive.number >= 0 && drive.number <= 255);
    // Strictly rising numbers mean the list is sorted and has no duplicates, though gaps are
    // allowed.
    if (i > 0) FUZZ_CHECK(description.drives[i - 1].number < drive.number);
    FUZZ_CHECK(!drive.imagePath.empty());
    FUZZ_CHECK(drive.identify.empty() || drive.identify.size() == 512);
    FUZZ_CHECK(drive.smartData.empty() || drive.smartData.size() == 512);
    FUZZ_CHECK(drive.nvmeIdentify.size() <= 4096);
    // These are the widths of the model, serial and firmware fields in ATA IDENTIFY data.
    FUZZ_CHECK(drive.model.size() <= 40 && drive.serial.size() <= 20 &&
               drive.firmware.size() <= 8);
  }
  for (const plat::SimVolumeSpec& volume : description.volumes) {
    FUZZ_CHECK(volume.letter >= 'A' && volume.letter <= 'Z');
    FUZZ_CHECK(!volume.extents.empty() && volume.extents.size() <= 32);
    for (const plat::DiskExtent& extent : volume.extents) {
      // The extent names a drive by number, not by list position: with drives 0 and 5, number 5 is
      // the second entry.
      auto drive = std::find_if(description.drives.begin(), description.drives.end(),
                                [&](const plat::SimDriveSpec& d) {
                                  return d.number == static_cast<int>(extent.diskNumber);
                                });
      FUZZ_CHECK(drive != description.drives.end());
      // Comparing the length with what remains after the offset avoids a sum that could overflow,
      // and the offset test must come first so the subtraction cannot go below zero. In a
      // 4096-byte image, offset 3584 allows at most 512 bytes, and offset 4096 allows none.
      FUZZ_CHECK(extent.length > 0 && extent.offset <= drive->imageSize &&
                 extent.length <= drive->imageSize - extent.offset);
    }
  }
  return 0;
}
