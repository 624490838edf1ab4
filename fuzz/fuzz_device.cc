// Device replies: a drive of the simulated machine answers with the input's
// IDENTIFY, S.M.A.R.T. data and threshold blocks (or NVMe identify data and
// health log); the disk list is built, refreshed and rated from them.
#include <stdlib.h>

#include <array>
#include <string>

#include "fuzz/fuzz_support.h"
#include "model/disklib/DiskAtaSmart.h"
#include "platform/storage/simulated_machine.h"

namespace {

// The input is one selector byte followed by blocks of this size, so an ATA case uses up to 1 + 3
// * 512 = 1537 bytes and an NVMe case up to 1025.
constexpr size_t kBlock = 512;

// The nvme flag decides which reply files are written and named in the description, so it has to
// agree with the bus and bridge beside it.
struct BusChoice {
  const char* bus;
  const char* bridge;
  bool nvme;
};
constexpr BusChoice kBuses[] = {
    {"sata", "sat", false},        {"ata", "sat", false},
    {"usb", "sat", false},         {"nvme", "sat", true},
    {"usb", "jmicron-nvme", true}, {"usb", "asmedia-nvme", true},
    {"scsi", "sat", false},
};

// A constant tick keeps a run dependent on the input alone, so a failing input can be replayed.
uint32_t FixedTick() { return 1000; }

// Block |n| of the input after the first byte, zero-padded.
std::string Block(const uint8_t* data, size_t size, size_t n) {
  std::string block(kBlock, '\0');
  const size_t start = 1 + n * kBlock;
  // Bytes past the end of the input stay zero, so an empty or short input still gives full blocks.
  // Block 2 starts at 1 + 2 * 512 = 1025.
  for (size_t i = 0; i < kBlock && start + i < size; ++i) block[i] = static_cast<char>(data[start + i]);
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One byte picks the bus by remainder and the two bridge switches by bits 4 and 5. 25 gives 25 %
  // 7 = 4, the jmicron-nvme row, with bit 4 set; 4 picks the same row with both switches off.
  const uint8_t selector = size > 0 ? data[0] : 0;
  const BusChoice& choice = kBuses[selector % std::size(kBuses)];
  fuzz::WriteInput("disk.img", std::string(64 * 1024, '\0'));
  std::string description = "[machine]\nwindows = 10.0.19045\n\n[drive 0]\nimage = disk.img\n";
  description += std::string("bus = ") + choice.bus + "\nbridge = " + choice.bridge + "\n";
  if (choice.nvme) {
    fuzz::WriteInput("nvme_identify.bin", Block(data, size, 0));
    fuzz::WriteInput("nvme_health.bin", Block(data, size, 1));
    description += "nvme_identify = nvme_identify.bin\nnvme_health = nvme_health.bin\n";
  } else {
    fuzz::WriteInput("identify.bin", Block(data, size, 0));
    fuzz::WriteInput("smart_data.bin", Block(data, size, 1));
    fuzz::WriteInput("smart_thresholds.bin", Block(data, size, 2));
    description +=
        "identify = identify.bin\nsmart_data = smart_data.bin\n"
        "smart_thresholds = smart_thresholds.bin\n";
  }
  // The extent's length equals the 64 KiB image written above; change both together.
  description += "\n[volume D]\nextent = 0 0 65536\n";
  const base::FilePath machine = fuzz::WriteInput("machine.ini", description);
  setenv(plat::kMachineEnvironmentVariable, machine.value().c_str(), 1);
  plat::ReloadMachineForTesting();
  // Input bytes reach only the reply files, never this text, so a description error is a failure
  // here, not a rejected input.
  FUZZ_CHECK(plat::IsSimulatedMachine() && plat::GetMachineError().empty());

  DiskAtaSmart ata;
  ata.SetTickSource(FixedTick);
  // Bridges of the other families answer only when asked for.
  ata.UsbNvmeJMicronEnabled = (selector >> 4) & 1;
  ata.UsbNvmeASMediaEnabled = (selector >> 5) & 1;
  ata.Init();
  // The description has a single drive; an empty list is accepted too, and then the loop does
  // nothing.
  FUZZ_CHECK(ata.vars.size() <= 1);
  for (int32_t i = 0; i < static_cast<int32_t>(ata.vars.size()); ++i) {
    ata.RefreshSmart(i);
    const DiskSmartInfo& disk = ata.vars[static_cast<size_t>(i)];
    FUZZ_CHECK(disk.AttributeCount <= DiskSmartInfo::kMaxAttributes);
    const int32_t health = ata.EvaluateHealth(i);
    FUZZ_CHECK(health >= 0 && health <= 3);
    ata.GetAcousticLevel(i);
    ata.GetSuggestedAcousticLevel(i);
    ata.GetPowerLevel(i);
    ata.GetPowerLevelHigh(i);
  }
  return 0;
}
