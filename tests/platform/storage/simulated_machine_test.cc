/*
 * Tests the storage calls on a machine that is described by a text file and backed by disk images.
 * The fixture writes a standard description with its images and puts it in force through a
 * MachineScope, after which the Windows-style calls answer from it. Results are compared with
 * bytes read straight from the image files. The request log is state shared by the whole process:
 * clearing it also starts the recording, and a reload stops it. The last tests use no fixture and
 * write their own descriptions, faulty ones among them.
 */
#include "platform/storage/simulated_machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "gtest/gtest.h"
#include "platform/storage/device_io.h"
#include "platform/storage/disk_interfaces.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/ioctl_layouts.h"
#include "platform/storage/pcie_link.h"
#include "platform/storage/volumes.h"
#include "platform/storage/windows_version.h"
#include "storage_test_util.h"
#include "tests/support/run_program.h"

namespace plat {
namespace {

using storage_test::kMiB;
using storage_test::Wide;

// Members are destroyed in reverse order, so scope_ ends before dir_, and the images outlive the
// machine that reads them. Keep dir_ declared first.
class SimulatedMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    description_ = storage_test::WriteStandardMachine(dir_);
    scope_ = std::make_unique<storage_test::MachineScope>(description_);
    ASSERT_TRUE(IsSimulatedMachine());
    // The error text is checked because a faulty description still counts as a simulated machine,
    // only an empty one. Without this check the tests would fail later and less clearly.
    ASSERT_EQ(GetMachineError(), "");
  }

  storage_test::TempDir dir_;
  std::string description_;
  std::unique_ptr<storage_test::MachineScope> scope_;
};

TEST_F(SimulatedMachineTest, ListsDrivesAndLetters) {
  char16_t strings[32];
  // Three roots of four characters each, NULs included, make 12. The NUL that ends the whole list
  // is written but not counted, which is why 13 characters are compared next.
  ASSERT_EQ(GetLogicalDriveStrings(32, strings), 12u);
  EXPECT_EQ(base::string16(strings, 13), base::string16(u"D:\\\0E:\\\0F:\\\0\0", 13));
  // Twelve characters hold the roots but not the final NUL. The result is then the size needed,
  // 13, so a return value larger than the buffer tells the caller that it was too small.
  EXPECT_EQ(GetLogicalDriveStrings(12, strings), 13u);  // too small: size needed
  char narrow[16];
  ASSERT_EQ(GetLogicalDriveStringsA(16, narrow), 12u);
  EXPECT_EQ(std::string(narrow, 4), std::string("D:\\\0", 4));
  EXPECT_EQ(GetLogicalDrives(), (1u << 3) | (1u << 4) | (1u << 5));

  // The letter may be in either case and the backslash may be left out, but a forward slash is not
  // taken for one. A letter without a volume and an empty root give the same answer.
  const struct {
    const char16_t* root;
    uint32_t type;
  } kTypes[] = {{u"D:\\", kDriveFixed}, {u"e:", kDriveFixed},  {u"F:\\", kDriveRemovable},
                {u"G:\\", kDriveNoRootDir}, {u"D:/", kDriveNoRootDir}, {u"", kDriveNoRootDir}};
  for (const auto& c : kTypes)
    EXPECT_EQ(GetDriveType(c.root), c.type) << std::string(c.root, c.root + 3);

  // Drive 1 is not in the description. The list keeps the described numbers with their gap and
  // does not count drives anew.
  const std::vector<base::string16> paths = GetDiskInterfacePaths();
  EXPECT_EQ(paths, (std::vector<base::string16>{u"\\\\.\\PhysicalDrive0", u"\\\\.\\PhysicalDrive2",
                                                u"\\\\.\\PhysicalDrive3"}));
  const struct {
    const char16_t* name;
    bool opens;
  } kNames[] = {{u"\\\\.\\PhysicalDrive0", true}, {u"\\\\.\\physicaldrive2", true},
                {u"\\\\.\\PhysicalDrive1", false}, {u"\\\\.\\PhysicalDrive00", false},
                {u"\\\\.\\PhysicalDrive", false},  {u"\\\\.\\d:", true},
                {u"\\\\.\\G:", false},             {u"\\\\.\\D:\\", false},
                {u"\\\\.\\Scsi0:", false},         {u"D:", false}};
  for (const auto& c : kNames) {
    ScopedHandle h(CreateFile(c.name, kGenericRead, kFileShareRead | kFileShareWrite));
    EXPECT_EQ(h.IsValid(), c.opens) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    if (!c.opens) {
      EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    }
  }
}

TEST_F(SimulatedMachineTest, VolumeReadsStayInsideTheirExtents) {
  const std::vector<uint8_t> disk0 = storage_test::ReadFileBytes(dir_.File("disk0.img"));
  const std::vector<uint8_t> disk2 = storage_test::ReadFileBytes(dir_.File("disk2.img"));
  auto slice = [](const std::vector<uint8_t>& v, uint64_t at, uint64_t n) {
    return std::vector<uint8_t>(v.begin() + at, v.begin() + at + n);
  };
  auto join = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::vector<uint8_t> both(a.size() + b.size());
    std::copy(b.begin(), b.end(), std::copy(a.begin(), a.end(), both.begin()));
    return both;
  };
  // D: is 2 MiB that start at 1 MiB of disk 0. E: joins 1 MiB from 4 MiB of disk 0 with the first
  // MiB of disk 2, and F: starts at 1 MiB of disk 2. So 20 bytes at 1 MiB - 10 of E: are the 10
  // before 5 MiB of disk 0 and then the first 10 of disk 2.
  const struct {
    const char16_t* device;
    int64_t offset;
    uint32_t length;
    std::vector<uint8_t> expected;
  } kCases[] = {
      {u"\\\\.\\D:", 0, 4096, slice(disk0, 1 * kMiB, 4096)},
      {u"\\\\.\\D:", 2 * kMiB - 100, 4096, slice(disk0, 3 * kMiB - 100, 100)},
      {u"\\\\.\\D:", 2 * kMiB, 512, {}},
      {u"\\\\.\\D:", 5 * kMiB, 512, {}},
      {u"\\\\.\\E:", 1 * kMiB - 10, 20, join(slice(disk0, 5 * kMiB - 10, 10), slice(disk2, 0, 10))},
      {u"\\\\.\\E:", 2 * kMiB - 8, 64, slice(disk2, 1 * kMiB - 8, 8)},
      {u"\\\\.\\F:", 512, 1024, slice(disk2, 1 * kMiB + 512, 1024)},
      {u"\\\\.\\PhysicalDrive2", 4 * kMiB - 4, 16, slice(disk2, 4 * kMiB - 4, 4)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.offset));
    ScopedHandle h(CreateFile(c.device, kGenericRead, kFileShareRead));
    ASSERT_TRUE(h.IsValid());
    int64_t pos = -1;
    // Seeking to the end or beyond it is allowed. The read that follows then succeeds with 0
    // bytes, as the cases at 2 and 5 MiB of D: expect.
    ASSERT_TRUE(SetFilePointerEx(h.Get(), c.offset, &pos, kFileBegin));
    EXPECT_EQ(pos, c.offset);
    std::vector<uint8_t> buf(c.length, 0xEE);
    // Starts at a value that no case returns, so a call that leaves the count unset is noticed.
    uint32_t got = 99;
    ASSERT_TRUE(ReadFile(h.Get(), buf.data(), c.length, &got));
    // A read that meets the end of the volume succeeds with fewer bytes. Cutting the buffer to
    // that count lets one comparison check both the length and the content.
    buf.resize(got);
    EXPECT_EQ(buf, c.expected);
    // The position moved by what was read.
    ASSERT_TRUE(SetFilePointerEx(h.Get(), 0, &pos, kFileCurrent));
    EXPECT_EQ(pos, c.offset + static_cast<int64_t>(got));
  }
}

TEST_F(SimulatedMachineTest, SeeksAndSizes) {
  ScopedHandle h(CreateFile(u"\\\\.\\E:", kGenericRead, kFileShareRead));
  ASSERT_TRUE(h.IsValid());
  int64_t size = 0, pos = 0;
  ASSERT_TRUE(GetFileSizeEx(h.Get(), &size));
  EXPECT_EQ(size, static_cast<int64_t>(2 * kMiB));
  // E: has 2 MiB in its two extents, so 512 before the end is 2 MiB - 512. The later check expects
  // to find the position still there.
  ASSERT_TRUE(SetFilePointerEx(h.Get(), -512, &pos, kFileEnd));
  EXPECT_EQ(pos, static_cast<int64_t>(2 * kMiB - 512));
  EXPECT_FALSE(SetFilePointerEx(h.Get(), -1, &pos, kFileBegin));
  EXPECT_EQ(GetLastError(), kErrorNegativeSeek);
  // The size plus INT64_MAX doesn't fit in 64 signed bits. The call must fail rather than wrap
  // round to a negative position.
  EXPECT_FALSE(SetFilePointerEx(h.Get(), INT64_MAX, &pos, kFileEnd));
  ASSERT_TRUE(SetFilePointerEx(h.Get(), 0, &pos, kFileCurrent));
  EXPECT_EQ(pos, static_cast<int64_t>(2 * kMiB - 512));  // unchanged by the failures

  // A handle opened without read access cannot read.
  ScopedHandle query(CreateFile(u"\\\\.\\E:", 0, kFileShareRead));
  ASSERT_TRUE(query.IsValid());
  uint8_t b[16];
  uint32_t got = 0;
  EXPECT_FALSE(ReadFile(query.Get(), b, sizeof(b), &got));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  EXPECT_FALSE(ReadFile(nullptr, b, sizeof(b), &got));
  EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

// Every descriptor open on an image is read-only, and writes are refused.
TEST_F(SimulatedMachineTest, ImagesAreNeverOpenedForWriting) {
  const std::vector<uint8_t> before = storage_test::ReadFileBytes(dir_.File("disk0.img"));
  // Write access is asked for on purpose: both opens must succeed, and the refusal comes only with
  // the write itself.
  ScopedHandle drive(CreateFile(u"\\\\.\\PhysicalDrive0", kGenericRead | kGenericWrite,
                                kFileShareRead | kFileShareWrite));
  ScopedHandle volume(CreateFile(u"\\\\.\\D:", kGenericRead | kGenericWrite,
                                 kFileShareRead | kFileShareWrite));
  ASSERT_TRUE(drive.IsValid());
  ASSERT_TRUE(volume.IsValid());
  const uint8_t data[512] = {1, 2, 3};
  for (HANDLE h : {drive.Get(), volume.Get()}) {
    // Starts at 7 to show that a refused write sets the count to 0 and doesn't just leave it
    // alone.
    uint32_t written = 7;
    EXPECT_FALSE(WriteFile(h, data, sizeof(data), &written));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_EQ(written, 0u);
  }
  // The links in /proc/self/fd show resolved paths, so the image path has to be resolved before
  // the two can match.
  const std::string image = std::filesystem::canonical(dir_.File("disk0.img"));
  int imageFds = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(entry.path(), ec).string() != image) continue;
    ++imageFds;
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
    std::string key, flags;
    // Reads word by word up to the flags: label, and the next word is the value. It is octal,
    // hence the base 8 below.
    while (info >> key && key != "flags:") {}
    info >> flags;
    EXPECT_EQ(std::stoi(flags, nullptr, 8) & O_ACCMODE, O_RDONLY);
  }
  // The drive and volume D: both lie on disk0.img, and each of the two handles has a descriptor of
  // its own. The exact count also shows that the loop did find the image.
  EXPECT_EQ(imageFds, 2);
  EXPECT_EQ(storage_test::ReadFileBytes(dir_.File("disk0.img")), before);
}

TEST_F(SimulatedMachineTest, ReportsTheDescribedVersionAndSystemFolder) {
  OsVersionInfo v;
  ASSERT_TRUE(GetVersionEx(&v));
  EXPECT_EQ(v.majorVersion, 6u);
  EXPECT_EQ(v.minorVersion, 1u);
  EXPECT_EQ(v.buildNumber, 7601u);
  EXPECT_EQ(v.platformId, kVerPlatformWin32Nt);
  EXPECT_EQ(v.servicePackText, u"Service Pack 1");
  EXPECT_EQ(v.servicePackMajor, 1u);
  EXPECT_EQ(v.productType, kVerNtWorkstation);
  char16_t folder[64];
  // The path is 19 characters without its NUL. A buffer of 19 therefore has no room for the NUL,
  // and the second call returns the 20 that are needed.
  ASSERT_EQ(GetSystemDirectory(folder, 64), 19u);
  EXPECT_EQ(base::string16(folder), u"D:\\Windows\\system32");
  EXPECT_EQ(GetSystemDirectory(folder, 19), 20u);

  // Drive 3 has a link in the description. Drive 0 exists without one and drive 1 doesn't exist,
  // and both give zeros rather than an error.
  const PcieLinkInfo link = GetPcieLinkInfo(3);
  EXPECT_EQ(link.maxSpeed, 3u);
  EXPECT_EQ(link.maxWidth, 4u);
  EXPECT_EQ(link.currentSpeed, 3u);
  EXPECT_EQ(link.currentWidth, 2u);
  EXPECT_EQ(GetPcieLinkInfo(0).maxSpeed, 0u);
  EXPECT_EQ(GetPcieLinkInfo(1).maxWidth, 0u);
}

// A volume whose free space is not described is told apart from one that has it: F: exists but
// answers not ready, instead of reporting invented numbers. For D: the total is the size of its
// extent.
TEST_F(SimulatedMachineTest, FreeSpaceOnlyWhereKnown) {
  uint64_t avail = 0, total = 0, free = 0;
  ASSERT_TRUE(GetDiskFreeSpaceEx(u"D:\\", &avail, &total, &free));
  EXPECT_EQ(total, 2 * kMiB);
  EXPECT_EQ(free, 1000u);
  EXPECT_EQ(avail, 1000u);
  EXPECT_FALSE(GetDiskFreeSpaceEx(u"F:\\", &avail, &total, &free));
  EXPECT_EQ(GetLastError(), kErrorNotReady);
  EXPECT_FALSE(GetDiskFreeSpaceEx(u"Q:\\", &avail, &total, &free));
}

TEST_F(SimulatedMachineTest, RecordsEveryRequestWithItsBytes) {
  // The call is needed even though nothing has been sent yet, as recording starts only with it.
  ClearIoRequestLog();
  ScopedHandle h(CreateFile(u"\\\\.\\PhysicalDrive0", kGenericRead | kGenericWrite,
                            kFileShareRead | kFileShareWrite));
  ASSERT_TRUE(h.IsValid());
  uint8_t in[send_cmd_in::kSize] = {};
  in[send_cmd_in::kBufferSize] = 0x00;
  in[send_cmd_in::kBufferSize + 1] = 0x02;  // 512
  in[send_cmd_in::kRegisters + ata_registers::kSectorCount] = 1;
  in[send_cmd_in::kRegisters + ata_registers::kSectorNumber] = 1;
  in[send_cmd_in::kRegisters + ata_registers::kDriveHead] = 0xA0;
  in[send_cmd_in::kRegisters + ata_registers::kCommand] = kAtaIdentifyDevice;
  uint8_t out[528];
  uint32_t returned = 0;
  ASSERT_TRUE(DeviceIoControl(h.Get(), kSmartRcvDriveData, in, sizeof(in), out, sizeof(out),
                              &returned));
  uint8_t query[storage_property_query::kSize] = {};
  uint8_t desc[256];
  ASSERT_TRUE(DeviceIoControl(h.Get(), kIoctlStorageQueryProperty, query, sizeof(query), desc,
                              sizeof(desc), &returned));
  const std::vector<IoRequestRecord> log = GetIoRequestLog();
  // Opening the handle leaves no record, so the log has just the two control requests, in the
  // order sent.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].device, u"\\\\.\\PhysicalDrive0");
  EXPECT_EQ(log[0].controlCode, kSmartRcvDriveData);
  // The record must have the whole input as it was passed, with the zero bytes after the registers
  // too, and not only the fields that were set.
  EXPECT_EQ(log[0].input, std::vector<uint8_t>(in, in + sizeof(in)));
  EXPECT_EQ(log[1].controlCode, kIoctlStorageQueryProperty);
  EXPECT_EQ(log[1].input, std::vector<uint8_t>(query, query + sizeof(query)));
  ClearIoRequestLog();
  EXPECT_TRUE(GetIoRequestLog().empty());
}

TEST_F(SimulatedMachineTest, RequestLogIsOffUntilATestClearsIt) {
  ReloadMachineForTesting();
  // A fatal assertion in here ends only the lambda, not the test. The log checks after each call
  // still run and would then fail as well where a record is expected.
  auto send = [] {
    ScopedHandle h(CreateFile(u"\\\\.\\PhysicalDrive0", kGenericRead,
                              kFileShareRead | kFileShareWrite));
    ASSERT_TRUE(h.IsValid());
    uint8_t query[storage_property_query::kSize] = {};
    uint8_t desc[256];
    uint32_t returned = 0;
    ASSERT_TRUE(DeviceIoControl(h.Get(), kIoctlStorageQueryProperty, query, sizeof(query),
                                desc, sizeof(desc), &returned));
  };
  send();
  EXPECT_TRUE(GetIoRequestLog().empty());
  ClearIoRequestLog();
  send();
  EXPECT_EQ(GetIoRequestLog().size(), 1u);
  // A reload switches recording off again, so one test's log doesn't go on into the next machine.
  ReloadMachineForTesting();
  send();
  EXPECT_TRUE(GetIoRequestLog().empty());
}

TEST_F(SimulatedMachineTest, FileSystemNameComesFromTheBootSector) {
  // Volume D: holds pattern bytes: no file system.
  char16_t name[16];
  EXPECT_FALSE(GetVolumeInformation(u"D:\\", nullptr, 0, nullptr, nullptr, nullptr, name, 16));
  EXPECT_EQ(GetLastError(), kErrorUnrecognizedVolume);
  // A letter without a volume gives another error than a volume whose content isn't recognised.
  EXPECT_FALSE(GetVolumeInformation(u"Q:\\", nullptr, 0, nullptr, nullptr, nullptr, name, 16));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);

  storage_test::TempDir dir;
  const std::string fat = dir.File("fat.img");
  if (test_support::RunProgram({"mkfs.fat", "-C", "-i", "12345678", fat, "2048"}, nullptr,
                               test_support::StandardError::kDiscard) != 0)
    GTEST_SKIP() << "mkfs.fat is not available";
  // The FAT volume is put 1 MiB into a disk of pattern bytes, so its boot sector is found only if
  // the extent's offset is applied. Reading from the start of the disk would meet the pattern.
  std::vector<uint8_t> disk = storage_test::PatternBytes(4 * kMiB, 5);
  const std::vector<uint8_t> volume = storage_test::ReadFileBytes(fat);
  ASSERT_EQ(volume.size(), 2 * kMiB);
  std::copy(volume.begin(), volume.end(), disk.begin() + kMiB);
  storage_test::WriteFile(dir.File("disk.img"), disk);
  // An extent is a drive number, an offset and a length in bytes: here 1 MiB into drive 0 and 2
  // MiB long, just the size of the image made above.
  storage_test::WriteText(dir.File("m.ini"),
                          "[drive 0]\nimage = disk.img\n[volume K]\nextent = 0 1048576 2097152\n");
  // This machine takes over from the fixture's while the scope lasts. It is declared after dir and
  // so ends before the folder with its files.
  storage_test::MachineScope scope(dir.File("m.ini"));
  uint32_t serial = 0;
  ASSERT_TRUE(GetVolumeInformation(u"K:\\", nullptr, 0, &serial, nullptr, nullptr, name, 16));
  EXPECT_EQ(base::string16(name), u"FAT");
  EXPECT_EQ(serial, 0x12345678u);
  // Three characters hold FAT but not its NUL, so the call fails and the name is not cut short.
  EXPECT_FALSE(GetVolumeInformation(u"K:\\", nullptr, 0, nullptr, nullptr, nullptr, name, 3));
  EXPECT_EQ(GetLastError(), kErrorMoreData);
}

// Each text has one fault, and the message must contain the given fragment. The numbers sit at the
// limits: the image has 65536 bytes, so a length of 65537 is one too many, and an offset of 2^64 -
// 1 with a length of 2 would wrap round to 1 if it were simply added. The identify file is one
// byte short of 512.
TEST(SimulatedMachineDescriptionTest, FaultyDescriptionsGiveAnEmptyMachine) {
  storage_test::TempDir dir;
  storage_test::WriteFile(dir.File("d.img"), std::vector<uint8_t>(64 * 1024, 0));
  storage_test::WriteFile(dir.File("short.bin"), std::vector<uint8_t>(511, 0));
  const std::string drive = "[drive 0]\nimage = d.img\n";
  const struct {
    std::string text;
    std::string fault;
  } kCases[] = {
      {drive + "[volume D]\nextent = 0 0 65537\n", "beyond"},
      {drive + "[volume D]\nextent = 0 18446744073709551615 2\n", "too large"},
      {drive + "[volume D]\nextent = 1 0 512\n", "not listed"},
      {drive + "[volume D]\nextent = 0 0 0\n", "extent"},
      {drive + "[volume 1]\nextent = 0 0 512\n", "letter"},
      {drive + "identify = short.bin\n", "512"},
      {drive + "colour = red\n", "unknown key"},
      {drive + "sector_size = 513\n", "sector size"},
      {"[drive 256]\nimage = d.img\n", "0 to 255"},
      {"[drive 0]\nimage = missing.img\n", "not a file"},
      {"[drive 0]\nmodel = x\n", "no image"},
      {drive + drive, "twice"},
      {"image = d.img\n", "outside"},
      {"[machine]\nwindows = 6\n", "version"},
      {drive + "bridge = sat\nbus = sata\nbridge = jmicron-nvme\n", "needs bus usb"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    storage_test::WriteText(dir.File("m.ini"), c.text);
    storage_test::MachineScope scope(dir.File("m.ini"));
    // A faulty description must not fall back to the real devices of the host. The machine stays
    // simulated but has no drives or volumes.
    EXPECT_TRUE(IsSimulatedMachine());
    EXPECT_NE(GetMachineError().find(c.fault), std::string::npos) << GetMachineError();
    EXPECT_EQ(GetLogicalDrives(), 0u);
    EXPECT_TRUE(GetDiskInterfacePaths().empty());
  }
}

// Without a machine section the version falls back to 10, build 19045, with no service pack. The
// line that starts with a semicolon is skipped as a comment, and the only drive keeps its number
// 5.
TEST(SimulatedMachineDescriptionTest, DefaultsWithoutMachineSection) {
  storage_test::TempDir dir;
  storage_test::WriteFile(dir.File("d.img"), std::vector<uint8_t>(4096, 0));
  storage_test::WriteText(dir.File("m.ini"), "; only a drive\n[drive 5]\nimage = d.img\n");
  storage_test::MachineScope scope(dir.File("m.ini"));
  EXPECT_EQ(GetMachineError(), "");
  OsVersionInfo v;
  ASSERT_TRUE(GetVersionEx(&v));
  EXPECT_EQ(v.majorVersion, 10u);
  EXPECT_EQ(v.buildNumber, 19045u);
  EXPECT_TRUE(v.servicePackText.empty());
  EXPECT_EQ(GetDiskInterfacePaths(), std::vector<base::string16>{u"\\\\.\\PhysicalDrive5"});
  EXPECT_EQ(GetLogicalDrives(), 0u);
}

}  // namespace
}  // namespace plat
