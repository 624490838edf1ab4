/*
 * Builds the drive data and simulated machines that the disk tests run on. The builders fill
 * 512-byte blocks, SimMachine writes them as files beside a description, and Load makes that
 * description current through an environment variable and a reload. The current machine and the
 * request log are shared by the whole process, so SimMachine and ScriptedMachine return to the
 * empty machine when they go, and two of them should not overlap.
 */
#include "disk_test_util.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "gtest/gtest.h"
#include "platform/storage/scripted_drive.h"
#include "platform/storage/simulated_machine.h"

namespace disktest {

// Later calls may replace these defaults, because Text pads its field and leaves nothing of a
// longer old value. 0x0FFFFFFF is the largest 28-bit value.
IdentifyBuilder::IdentifyBuilder() {
  Model("TEST MODEL").Serial("SN0001").Firmware("1.00").Chs(16383, 16, 63).Lba28(0x0FFFFFFF);
}

// Words are stored low byte first: word 83 = 0x0208 puts 0x08 in byte 166 and 0x02 in byte 167.
// There is no range check, so n must stay below 256.
IdentifyBuilder& IdentifyBuilder::Word(size_t n, uint16_t value) {
  block_[2 * n] = static_cast<uint8_t>(value);
  block_[2 * n + 1] = static_cast<uint8_t>(value >> 8);
  return *this;
}

// Cuts or pads the text to the field, then swaps each pair, so "SN" is stored as 'N', 'S'. The
// length must be even, as the 40, 20 and 8 used here are, because the loop reads padded[i + 1].
IdentifyBuilder& IdentifyBuilder::Text(size_t offset, size_t length, std::string_view text) {
  std::string padded(text.substr(0, length));
  padded.resize(length, ' ');
  for (size_t i = 0; i < length; i += 2) {
    block_[offset + i] = static_cast<uint8_t>(padded[i + 1]);
    block_[offset + i + 1] = static_cast<uint8_t>(padded[i]);
  }
  return *this;
}

// The caller must keep offset plus size within 512; bytes outside the given range keep their old
// content.
IdentifyBuilder& IdentifyBuilder::RawField(size_t offset, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) block_[offset + i] = static_cast<uint8_t>(bytes[i]);
  return *this;
}

IdentifyBuilder& IdentifyBuilder::Chs(uint16_t c, uint16_t h, uint16_t s) {
  return Word(1, c).Word(3, h).Word(6, s);
}

// The low half goes first: 0x0FFFFFFF becomes word 60 = 0xFFFF and word 61 = 0x0FFF.
IdentifyBuilder& IdentifyBuilder::Lba28(uint32_t sectors) {
  return Word(60, static_cast<uint16_t>(sectors)).Word(61, static_cast<uint16_t>(sectors >> 16));
}

IdentifyBuilder& IdentifyBuilder::Lba48(uint64_t sectors) {
  for (size_t i = 0; i < 4; ++i) Word(100 + i, static_cast<uint16_t>(sectors >> (16 * i)));
  return *this;
}

// 0x00FE sets bits 1 to 7, so the highest version bit is 7. Bit 0 of word 82 is the S.M.A.R.T.
// support flag.
IdentifyBuilder& IdentifyBuilder::Smart() {
  return Word(80, 0x00FE).Word(82, 0x0001);
}

SmartBuilder& SmartBuilder::Attr(uint8_t id, uint8_t value, uint8_t worst, uint64_t raw48,
                                 uint8_t reserved) {
  // Entries follow call order: the third starts at 2 + 12 * 2 = 26. The block has room for 42 such
  // entries, and nothing here stops a caller from adding more.
  const size_t at = 2 + 12 * next_++;
  block_[at] = id;
  block_[at + 1] = 0x03;
  block_[at + 3] = value;
  block_[at + 4] = worst;
  // The raw value is stored low byte first in six bytes, so 1000 becomes E8 03 00 00 00 00 and
  // bits above 47 are dropped.
  for (size_t i = 0; i < 6; ++i) block_[at + 5 + i] = static_cast<uint8_t>(raw48 >> (8 * i));
  block_[at + 11] = reserved;
  return *this;
}

// Moving the counter on is enough, because the block starts out zeroed.
SmartBuilder& SmartBuilder::Empty() {
  ++next_;
  return *this;
}

// Thresholds have their own counter, so their slots line up with those of a SmartBuilder only when
// both are filled in the same order.
ThresholdBuilder& ThresholdBuilder::Add(uint8_t id, uint8_t threshold) {
  const size_t at = 2 + 12 * next_++;
  block_[at] = id;
  block_[at + 1] = threshold;
  return *this;
}

Block NvmeIdentify(std::string_view model, std::string_view serial, std::string_view firmware,
                   uint16_t majorVersion, uint8_t minorVersion) {
  Block b{};
  // NVMe text is plain ASCII padded with spaces, so the bytes are not swapped as they are for ATA.
  auto put = [&b](size_t at, size_t length, std::string_view text) {
    std::string padded(text.substr(0, length));
    padded.resize(length, ' ');
    std::copy(padded.begin(), padded.end(), b.begin() + at);
  };
  b[0] = 0x4D;  // PCI vendor id
  b[1] = 0x14;
  put(4, 20, serial);
  put(24, 40, model);
  put(64, 8, firmware);
  // Version 1.3 is stored as minor 3 in byte 81 and major 1 in bytes 82 and 83; byte 80 stays
  // zero.
  b[81] = minorVersion;
  b[82] = static_cast<uint8_t>(majorVersion);
  b[83] = static_cast<uint8_t>(majorVersion >> 8);
  return b;
}

// The temperature begins at the odd offset 1 and is in kelvin: 315 stands for 42 degrees Celsius.
HealthLogBuilder& HealthLogBuilder::Kelvin(uint16_t k) {
  block_[1] = static_cast<uint8_t>(k);
  block_[2] = static_cast<uint8_t>(k >> 8);
  return *this;
}

HealthLogBuilder& HealthLogBuilder::Spare(uint8_t percent) { return Byte(3, percent); }

// Writes the low eight bytes of the counter; the upper eight keep their zeros.
HealthLogBuilder& HealthLogBuilder::Counter(size_t offset, uint64_t value) {
  for (size_t i = 0; i < 8; ++i) block_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  return *this;
}

HealthLogBuilder& HealthLogBuilder::Byte(size_t offset, uint8_t value) {
  block_[offset] = value;
  return *this;
}

// Fixtures are written before Load, and their names must match those in the description. The
// expected values in the bridge tests are derived from the numbers here, so both have to change
// together.
void LoadUsbBridgeMachine(SimMachine& sim) {
  for (int n = 0; n < 6; ++n) sim.Image("u" + std::to_string(n) + ".img", 1 << 20);
  sim.Fixture("sat_id.bin",
              IdentifyBuilder().Smart().Model("SAT DISK").Serial("S0").Firmware("1.0").Build());
  // The raw values of attributes 9 and 194 supply the expected 1000 hours and 40 degrees.
  sim.Fixture("sat_data.bin", SmartBuilder()
                                  .Attr(5, 100, 100, 0)
                                  .Attr(9, 99, 99, 1000)
                                  .Attr(194, 60, 50, 40)
                                  .Build());
  sim.Fixture("sat_thr.bin", ThresholdBuilder().Add(5, 36).Add(9, 0).Add(194, 0).Build());
  sim.Fixture("jm_id.bin", IdentifyBuilder()
                               .Smart()
                               .Model("JMICRON DISK")
                               .Serial("J1")
                               .Firmware("2.0")
                               .Build());
  sim.Fixture("jm_data.bin", SmartBuilder()
                                 .Attr(5, 90, 90, 0)
                                 .Attr(9, 98, 98, 2000)
                                 .Attr(194, 65, 50, 35)
                                 .Build());
  sim.Fixture("jm_thr.bin", ThresholdBuilder().Add(5, 36).Build());
  sim.Fixture("nj_id.bin", NvmeIdentify("JM NVME", "NJ2", "3.0", 0x0001, 3));
  sim.Fixture("nj_log.bin", HealthLogBuilder()
                                .Kelvin(315)
                                .Spare(100)
                                .Counter(32, 4096)
                                .Counter(112, 77)
                                .Counter(128, 3000)
                                .Build());
  sim.Fixture("na_id.bin", NvmeIdentify("AS NVME", "NA3", "4.0", 0, 0));
  sim.Fixture("na_log.bin",
              HealthLogBuilder().Kelvin(300).Spare(10).Counter(128, 4000).Build());
  sim.Fixture("zero.bin", Block{});
  // The block imitates a bridge that hands the request back: the "NVME" signature, the identify
  // opcode 0x06 at byte 8 and the controller selector 1 at byte 48. It is not zero, so a check for
  // an empty answer alone would accept it.
  Block echo{};
  std::copy_n("NVME", 4, echo.begin());
  echo[8] = 0x06;
  echo[48] = 0x01;
  sim.Fixture("echo.bin", echo);
  // The link line of drive 2 gives the highest generation and width, then the current ones: 3 4 3
  // 2 is read as PCIe 3.0 x4 running at x2.
  sim.Load(
      "[machine]\n"
      "[drive 0]\nimage = u0.img\nbus = usb\nbridge = sat\nidentify = sat_id.bin\n"
      "smart_data = sat_data.bin\nsmart_thresholds = sat_thr.bin\n"
      "[drive 1]\nimage = u1.img\nbus = usb\nbridge = jmicron\nidentify = jm_id.bin\n"
      "smart_data = jm_data.bin\nsmart_thresholds = jm_thr.bin\n"
      "[drive 2]\nimage = u2.img\nbus = usb\nbridge = jmicron-nvme\nnvme_identify = nj_id.bin\n"
      "nvme_health = nj_log.bin\npcie_link = 3 4 3 2\n"
      "[drive 3]\nimage = u3.img\nbus = usb\nbridge = asmedia-nvme\nnvme_identify = na_id.bin\n"
      "nvme_health = na_log.bin\n"
      "[drive 4]\nimage = u4.img\nbus = usb\nbridge = sat\nidentify = zero.bin\n"
      "[drive 5]\nimage = u5.img\nbus = usb\nbridge = jmicron-nvme\nnvme_identify = echo.bin\n"
      "nvme_health = nj_log.bin\n");
}

SimMachine::SimMachine() { EXPECT_TRUE(dir_.CreateUniqueTempDir()); }

// The body runs before dir_ is destroyed, so the machine is switched away while its files still
// exist.
SimMachine::~SimMachine() { UseEmptyMachine(); }

// An existing file of that name is replaced, which lets a test change a drive's data and load
// again.
std::string SimMachine::Fixture(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(dir() + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return name;
}

std::string SimMachine::Image(const std::string& name, uint64_t size) {
  { std::ofstream out(dir() + "/" + name, std::ios::binary | std::ios::trunc); }
  // Growing the empty file fills it with zeros, so parts that no test writes read as zero.
  std::filesystem::resize_file(dir() + "/" + name, size);
  return name;
}

void SimMachine::WriteAt(const std::string& name, uint64_t offset,
                         const std::vector<uint8_t>& bytes) {
  // Opening for both input and output keeps the existing content but does not create a file, so
  // Image has to come first.
  std::fstream out(dir() + "/" + name, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(offset));
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void SimMachine::Load(const std::string& description) {
  { std::ofstream(DescriptionPath(), std::ios::trunc) << description; }
  setenv(plat::kMachineEnvironmentVariable, DescriptionPath().c_str(), 1);
  plat::ReloadMachineForTesting();
  // A mistake in the description shows up here instead of as a missing drive later in the test.
  EXPECT_EQ(plat::GetMachineError(), "");
  plat::ClearIoRequestLog();
}

std::vector<plat::IoRequestRecord> LoggedRequests(uint32_t code) {
  std::vector<plat::IoRequestRecord> out;
  for (const auto& r : plat::GetIoRequestLog())
    if (r.controlCode == code) out.push_back(r);
  return out;
}

// Bytes past the end count as zero, so a short request gives a value rather than a bad read.
// Widening before the shift keeps a high top byte out of the sign bit of int.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) v |= uint32_t{bytes[at + i]} << (8 * i);
  return v;
}

// The log is cleared after the switch, so it starts with the first request the test causes.
ScriptedMachine::ScriptedMachine(Answer answer) {
  plat::UseScriptedDriveForTesting(std::move(answer));
  plat::ClearIoRequestLog();
}

ScriptedMachine::~ScriptedMachine() { UseEmptyMachine(); }

void UseEmptyMachine() {
  // One description for the whole test program, removed when it ends.
  struct EmptyDescription {
    EmptyDescription()
        : path((std::filesystem::temp_directory_path() /
                ("disk_tests_empty_" + std::to_string(getpid()) + ".txt"))
                   .string()) {
      std::ofstream(path, std::ios::trunc) << "[machine]\nwindows = 10.0.19045\n";
    }
    ~EmptyDescription() { unlink(path.c_str()); }
    const std::string path;
  };
  // The static object writes the file on the first call and removes it at program exit; later
  // calls reuse it. The process id in the name keeps test programs running side by side from
  // sharing a file.
  static const EmptyDescription description;
  setenv(plat::kMachineEnvironmentVariable, description.path.c_str(), 1);
  plat::ReloadMachineForTesting();
  EXPECT_TRUE(plat::IsSimulatedMachine());
  plat::ClearIoRequestLog();
}

// Fills in just the fields that tell the file systems apart, plus the 55 AA mark at the end. A
// name other than "NTFS", "exFAT" or "FAT32" gives the 16-bit FAT layout.
std::vector<uint8_t> BootSector(const std::string& fs) {
  std::vector<uint8_t> s(512, 0);
  s[510] = 0x55;
  s[511] = 0xAA;
  auto put = [&](size_t at, const char* text) {
    for (size_t i = 0; text[i]; ++i) s[at + i] = static_cast<uint8_t>(text[i]);
  };
  // These two carry their name at byte 3, padded to eight characters. The sector size is low byte
  // first: 00 02 is 0x0200 = 512.
  if (fs == "NTFS" || fs == "exFAT") {
    s[0] = 0xEB;
    put(3, fs == "NTFS" ? "NTFS    " : "EXFAT   ");
    s[0x0B] = 0x00;  // 512 bytes per sector
    s[0x0C] = 0x02;
    return s;
  }
  s[0] = 0xEB;
  s[0x0B] = 0x00;
  s[0x0C] = 0x02;  // 512 bytes per sector
  s[0x0D] = 1;     // sectors per cluster
  s[0x0E] = 1;     // reserved sectors
  s[0x10] = 2;     // FATs
  s[0x15] = 0xF8;  // media
  s[0x20] = 0x00;
  s[0x21] = 0x10;  // 4096 sectors
  // FAT32 leaves the root entry count and the 16-bit FAT size at zero and puts its FAT size at
  // 0x24.
  if (fs == "FAT32") {
    s[0x24] = 8;  // sectors per FAT (32-bit)
  } else {
    s[0x11] = 0x00;
    s[0x12] = 0x02;  // 512 root entries
    s[0x16] = 8;     // sectors per FAT (16-bit)
  }
  return s;
}

// Meant for comparisons with plain literals: each UTF-16 unit outside ASCII becomes '?', so a
// surrogate pair gives two.
std::string Narrow(const base::string16& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// Every test of the program starts on the empty machine.
class EmptyMachineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { UseEmptyMachine(); }
};
// The initializer registers the environment before main runs the tests, and the test framework
// then owns and deletes the object.
const ::testing::Environment* const kEmptyMachine =
    ::testing::AddGlobalTestEnvironment(new EmptyMachineEnvironment);

}  // namespace disktest
