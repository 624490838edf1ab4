#ifndef TESTS_VESTERLY_MODEL_DISKLIB_DISK_TEST_UTIL_H_
#define TESTS_VESTERLY_MODEL_DISKLIB_DISK_TEST_UTIL_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/files/scoped_temp_dir.h"
#include "base/strings/string16.h"
#include "platform/storage/scripted_drive.h"
#include "platform/storage/simulated_machine.h"

namespace disktest {

using Block = std::array<uint8_t, 512>;

// IDENTIFY DEVICE data; ATA strings are stored with the bytes of each word swapped.
class IdentifyBuilder {
 public:
  IdentifyBuilder();  // a plain valid drive: CHS 16383/16/63, no standard words
  IdentifyBuilder& Word(size_t n, uint16_t value);
  IdentifyBuilder& Model(std::string_view text) { return Text(54, 40, text); }
  IdentifyBuilder& Serial(std::string_view text) { return Text(20, 20, text); }
  IdentifyBuilder& Firmware(std::string_view text) { return Text(46, 8, text); }
  // Stores |bytes| at the field as they stand (no swap, no padding).
  IdentifyBuilder& RawField(size_t offset, std::string_view bytes);
  IdentifyBuilder& Chs(uint16_t c, uint16_t h, uint16_t s);
  IdentifyBuilder& Lba28(uint32_t sectors);  // words 60-61
  IdentifyBuilder& Lba48(uint64_t sectors);  // words 100-103
  IdentifyBuilder& Smart();  // ATA/ATAPI-7 with S.M.A.R.T. supported
  const Block& Build() const { return block_; }

 private:
  IdentifyBuilder& Text(size_t offset, size_t length, std::string_view text);
  Block block_{};
};

// S.M.A.R.T. READ DATA block: entries of 12 bytes from byte 2.
class SmartBuilder {
 public:
  SmartBuilder& Attr(uint8_t id, uint8_t value, uint8_t worst, uint64_t raw48,
                     uint8_t reserved = 0);
  SmartBuilder& Empty();  // an entry with id 0
  const Block& Build() const { return block_; }

 private:
  Block block_{};
  size_t next_ = 0;
};

// S.M.A.R.T. READ THRESHOLDS block.
class ThresholdBuilder {
 public:
  ThresholdBuilder& Add(uint8_t id, uint8_t threshold);
  const Block& Build() const { return block_; }

 private:
  Block block_{};
  size_t next_ = 0;
};

// The first 512 bytes of NVMe identify-controller data.
Block NvmeIdentify(std::string_view model, std::string_view serial, std::string_view firmware,
                   uint16_t majorVersion, uint8_t minorVersion);

// An NVMe SMART / health log.
class HealthLogBuilder {
 public:
  HealthLogBuilder& Kelvin(uint16_t k);
  HealthLogBuilder& Spare(uint8_t percent);
  // A 16-byte counter at |offset| (32 data units read, 48 written, 112 power
  // cycles, 128 power-on hours, ...).
  HealthLogBuilder& Counter(size_t offset, uint64_t value);
  HealthLogBuilder& Byte(size_t offset, uint8_t value);
  const Block& Build() const { return block_; }

 private:
  Block block_{};
};

// A simulated machine written to a fresh folder and made current.
class SimMachine {
 public:
  SimMachine();
  ~SimMachine();
  SimMachine(const SimMachine&) = delete;
  SimMachine& operator=(const SimMachine&) = delete;

  // Writes a fixture file; returns its name for the description.
  std::string Fixture(const std::string& name, const std::vector<uint8_t>& bytes);
  std::string Fixture(const std::string& name, const Block& block) {
    return Fixture(name, std::vector<uint8_t>(block.begin(), block.end()));
  }
  // An image of |size| bytes with |sector| written at |offset| when given.
  std::string Image(const std::string& name, uint64_t size);
  void WriteAt(const std::string& name, uint64_t offset, const std::vector<uint8_t>& bytes);

  // Writes the description, points VESTERLY_MACHINE at it, reloads, clears the log.
  void Load(const std::string& description);
  const std::string& dir() const { return dir_.GetPath().value(); }
  std::string DescriptionPath() const { return dir() + "/machine.txt"; }

 private:
  base::ScopedTempDir dir_;
};

// Six USB drives, one per bridge kind, each with its own fixtures:
//   0 SAT bridge, "SAT DISK", 40 degrees, 1000 hours;
//   1 JMicron ATA bridge, "JMICRON DISK", 35 degrees, 2000 hours;
//   2 JMicron NVMe bridge, "JM NVME", 42 degrees, 3000 hours, spare 100 %,
//     PCIe 3.0 x4 (current x2);
//   3 ASMedia NVMe bridge, "AS NVME", 27 degrees, 4000 hours, spare 10 %;
//   4 SAT bridge answering IDENTIFY with zeros;
//   5 JMicron NVMe bridge whose identify answer is the request block itself.
void LoadUsbBridgeMachine(SimMachine& sim);

// The logged control requests of |code|, oldest first.
std::vector<plat::IoRequestRecord> LoggedRequests(uint32_t code);
// Little-endian 32-bit value at |at| of a logged request.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at);

// A machine of one fixed USB drive (number 0) whose SCSI commands the test
// answers; the empty machine comes back when it goes.
class ScriptedMachine {
 public:
  using Answer = plat::ScsiAnswer;
  explicit ScriptedMachine(Answer answer);
  ~ScriptedMachine();
  ScriptedMachine(const ScriptedMachine&) = delete;
  ScriptedMachine& operator=(const ScriptedMachine&) = delete;
};

// Makes an empty simulated machine current (no drives), so that no test ever
// reaches a real device.
void UseEmptyMachine();

// A boot sector that the volume reader names |fs| ("NTFS", "FAT32", "FAT", "exFAT").
std::vector<uint8_t> BootSector(const std::string& fs);

std::string Narrow(const base::string16& text);

}  // namespace disktest

#endif  // TESTS_VESTERLY_MODEL_DISKLIB_DISK_TEST_UTIL_H_
