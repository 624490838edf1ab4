/*
 * Tests the storage layer against the real devices of the Linux machine it runs on. Expected
 * values are worked out apart from the backend, from /sys/block, /proc and statvfs, and compared
 * with what the Windows-style calls return. Where root rights and the tools allow, a FAT image is
 * attached as a loop device, so that a disk of known size, serial and content is present. The
 * machine has to be reloaded after such a device is attached and before disks are listed. Tests
 * skip themselves where the host has no suitable disk or the loop device can't be made.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/le_bytes.h"
#include "gtest/gtest.h"
#include "platform/storage/device_io.h"
#include "platform/storage/disk_interfaces.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/ioctl_layouts.h"
#include "platform/storage/simulated_machine.h"
#include "platform/storage/volumes.h"
#include "storage_test_util.h"
#include "tests/support/run_program.h"

namespace plat {
namespace {

using Bytes = std::vector<uint8_t>;
using test_support::RunProgram;
constexpr auto kQuiet = test_support::StandardError::kDiscard;
namespace fs = std::filesystem;

// Gives the first line only, without its newline, which suits sysfs files of one value. A file
// that can't be opened gives an empty string, so callers need no separate check for a missing
// attribute.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

// The whole disks the backend should list, counted from /sys/block here.
int CountListableDisks() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/sys/block")) {
    const std::string name = entry.path().filename();
    bool kind = false;
    // A prefix match, so nvme0n1 and sda both count, while kinds not named here, such as dm-0 or
    // sr0, are left out.
    for (const char* prefix : {"sd", "hd", "vd", "xvd", "nvme", "mmcblk", "loop"})
      kind = kind || name.rfind(prefix, 0) == 0;
    if (!kind || ReadText(entry.path() / "hidden") == "1") continue;
    // The boot and RPMB areas of an eMMC appear in /sys/block as block devices of their own, for
    // example mmcblk0boot0 beside mmcblk0. They are parts of a drive already counted.
    if (name.rfind("mmcblk", 0) == 0 &&
        (name.find("boot") != std::string::npos || name.find("rpmb") != std::string::npos))
      continue;
    // Loop nodes exist even when nothing is attached to them. Without a backing file, ReadText
    // gives an empty string and the node is not a disk.
    if (name.rfind("loop", 0) == 0 && ReadText(entry.path() / "loop/backing_file").empty())
      continue;
    ++count;
  }
  return count;
}

// ATA strings keep two characters in each 16-bit word with the bytes swapped, so i ^ 1 reads
// positions 1, 0, 3, 2 and so on. The padding blanks at the end are cut. For a field of blanks
// only, find_last_not_of gives npos, npos + 1 wraps to 0 and the result is empty.
std::string AtaText(const Bytes& id, size_t at, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(id[at + (i ^ 1)]);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// IDENTIFY through the S.M.A.R.T. control code, as the program asks for it.
bool Identify(HANDLE h, Bytes* id) {
  Bytes in(send_cmd_in::kSize, 0), out(528, 0);
  // The buffer size is little-endian, so a 2 in its second byte means 0x0200, or 512 bytes, the
  // length of one IDENTIFY sector.
  in[send_cmd_in::kBufferSize + 1] = 2;
  in[send_cmd_in::kRegisters + ata_registers::kSectorCount] = 1;
  in[send_cmd_in::kRegisters + ata_registers::kSectorNumber] = 1;
  in[send_cmd_in::kRegisters + ata_registers::kDriveHead] = 0xA0;
  in[send_cmd_in::kRegisters + ata_registers::kCommand] = kAtaIdentifyDevice;
  uint32_t returned = 0;
  if (!DeviceIoControl(h, kSmartRcvDriveData, in.data(), 33, out.data(), 528, &returned) ||
      returned != 528)
    return false;
  // The 528 bytes returned are 16 bytes of header and then the 512 of IDENTIFY data. Only the data
  // is kept, so word offsets count from the start of id.
  id->assign(out.begin() + 16, out.end());
  return true;
}

// Reads one string of the storage device descriptor. The field at offsetField holds the string's
// own offset from the start of the descriptor, and 0 there means that the drive has no such
// string. A refused request gives "<failed>", which keeps it apart from an absent string, which
// gives "".
std::string DescriptorText(HANDLE h, size_t offsetField) {
  Bytes query(storage_property_query::kSize, 0), desc(4096, 0);
  uint32_t returned = 0;
  if (!DeviceIoControl(h, kIoctlStorageQueryProperty, query.data(), 12, desc.data(), 4096,
                       &returned))
    return "<failed>";
  // The reader is bounded by the bytes returned, not by the 4096 of the buffer, so an offset
  // beyond the answer fails instead of reading the zero filling.
  base::LeReader r(desc.data(), returned);
  uint32_t at = 0;
  const char* text = nullptr;
  size_t length = 0;
  if (!r.U32(offsetField, &at) || at == 0 || !r.CString(at, &text, &length)) return "";
  return std::string(text, length);
}

// A FAT image of 16 MiB attached as a loop device; detached at the end,
// whatever happens. node stays empty where that cannot be done.
struct LoopDevice {
  // Attaching needs root. The size given to mkfs.fat counts blocks of 1024 bytes, so 16384 makes
  // 16 MiB, and -i sets the volume serial that a test later expects to read back. Callers must
  // check node before using the device.
  explicit LoopDevice(const storage_test::TempDir& dir, bool readOnly = false)
      : image(dir.File("fat.img")) {
    if (geteuid() != 0 ||
        RunProgram({"mkfs.fat", "-C", "-i", "0badcafe", image, "16384"}, nullptr, kQuiet) != 0)
      return;
    std::vector<std::string> argv = {"losetup", "-f", "--show"};
    if (readOnly) argv.push_back("-r");
    argv.push_back(image);
    std::string out;
    // With --show, losetup prints the node it chose and a newline. The newline is cut because node
    // is later compared with link targets and passed back to losetup.
    if (RunProgram(argv, &out, kQuiet) == 0)
      node = out.substr(0, out.find('\n'));
  }
  // Declare this object after the TempDir that holds its image: locals are destroyed in reverse
  // order, so the device is then detached before the folder object goes.
  ~LoopDevice() {
    if (!node.empty()) RunProgram({"losetup", "-d", node}, nullptr, kQuiet);
  }
  std::string image;
  std::string node;
};

class LinuxBackendTest : public ::testing::Test {
 protected:
  // The variable has to go before the reload, or a machine description named in the environment of
  // the test run could take the place of the real devices.
  void SetUp() override {
    unsetenv(kMachineEnvironmentVariable);
    ReloadMachineForTesting();
    ASSERT_FALSE(IsSimulatedMachine());
  }
  void TearDown() override { ReloadMachineForTesting(); }
};

TEST_F(LinuxBackendTest, ListsTheRealDisksThroughTheKernelIdentity) {
  storage_test::TempDir dir;
  LoopDevice loop(dir);  // one more disk where that can be done
  ReloadMachineForTesting();
  const std::vector<base::string16> paths = GetDiskInterfacePaths();
  ASSERT_EQ(static_cast<int>(paths.size()), CountListableDisks());
  int opened = 0;
  for (const base::string16& path : paths) {
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    ScopedHandle h(CreateFile(path, kGenericRead | kGenericWrite, kFileShareRead | kFileShareWrite));
    if (!h.IsValid()) {
      // A listed disk may refuse to open, but only for lack of access. Another error, such as file
      // not found, would mean that the list names a disk that CreateFile doesn't know.
      EXPECT_EQ(GetLastError(), kErrorAccessDenied);  // not root, or kept from us
      continue;
    }
    ++opened;
    Bytes id;
    ASSERT_TRUE(Identify(h.Get(), &id));
    EXPECT_NE(id[ata_identify::kModel], 0);
    EXPECT_FALSE(AtaText(id, ata_identify::kFirmwareRev, 8).empty());
    Bytes geometry(24, 0);
    uint32_t returned = 0;
    ASSERT_TRUE(DeviceIoControl(h.Get(), kIoctlDiskGetDriveGeometry, nullptr, 0, geometry.data(),
                                24, &returned));
    int64_t size = 0;
    ASSERT_TRUE(GetFileSizeEx(h.Get(), &size));
    EXPECT_GT(size, 0);
    const std::string product = DescriptorText(h.Get(), storage_device_descriptor::kProductIdOffset);
    uint32_t busType = 0;
    {
      // The 64-byte buffer may be too short for the strings that follow the fixed fields. The
      // request must still succeed, as only the bus type is read here.
      Bytes query(12, 0), desc(64, 0);
      ASSERT_TRUE(DeviceIoControl(h.Get(), kIoctlStorageQueryProperty, query.data(), 12,
                                  desc.data(), 64, &returned));
      base::LeReader(desc.data(), desc.size()).U32(storage_device_descriptor::kBusType, &busType);
    }
    // Drives on these buses may answer IDENTIFY themselves, and their own data need not match the
    // kernel's strings, so the comparisons below are left to the others.
    if (busType == kBusTypeSata || busType == kBusTypeAta || busType == kBusTypeUsb) continue;
    // A drive that takes no ATA commands: the kernel's identity.
    EXPECT_EQ(AtaText(id, ata_identify::kModel, 40), product);
    EXPECT_EQ(AtaText(id, ata_identify::kSerialNumber, 20),
              DescriptorText(h.Get(), storage_device_descriptor::kSerialNumberOffset));
    uint64_t lba48 = 0;
    // Words 100 to 103 hold the 48-bit sector count, which must agree with the size in bytes
    // divided by 512.
    base::LeReader(id.data(), id.size()).U64(ata_identify::Word(100), &lba48);
    EXPECT_EQ(lba48, static_cast<uint64_t>(size) / 512);
    // Bit 0 of word 82 reports the S.M.A.R.T. feature set. It must be clear for a drive that takes
    // no ATA commands.
    EXPECT_EQ(id[ata_identify::Word(82)] & 1, 0);
  }
  if (opened == 0) GTEST_SKIP() << "no disk can be opened here";
}

TEST_F(LinuxBackendTest, TheRootVolumeIsDriveC) {
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line, rootDev;
  while (std::getline(mounts, line)) {
    std::istringstream f(line);
    std::string id, parent, dev, root, point;
    f >> id >> parent >> dev >> root >> point;
    // There is no break, so the last entry for / wins. An early root can be covered by a later
    // mount on the same point, which is the one in use.
    if (point == "/") rootDev = dev;
  }
  std::error_code ec;
  // The link named by major:minor leads to the device's folder in sysfs. The error code form
  // doesn't throw when the device has no entry there.
  const std::string sys = fs::canonical("/sys/dev/block/" + rootDev, ec).string();
  if (ec || sys.find("/block/") == std::string::npos) GTEST_SKIP() << "/ is not on a disk";
  const std::string name = fs::path(sys).filename();
  const std::string parentName = fs::path(sys).parent_path().filename();
  // A partition's folder lies inside that of its disk, so .../block/sda/sda1 gives sda from the
  // parent. For a whole disk the parent is the block folder, and its own name is taken.
  const std::string disk = parentName == "block" ? name : parentName;
  bool listed = false;
  for (const char* prefix : {"sd", "hd", "vd", "xvd", "nvme", "mmcblk"})
    listed = listed || disk.rfind(prefix, 0) == 0;
  if (!listed) GTEST_SKIP() << "/ is on " << disk;
  EXPECT_EQ(GetDriveType(u"C:\\"), kDriveFixed);
  // Bit 0 stands for A:, so C: is bit 2.
  EXPECT_TRUE(GetLogicalDrives() & (1u << 2));
  uint64_t avail = 0, total = 0, free = 0;
  ASSERT_TRUE(GetDiskFreeSpaceEx(u"C:\\", &avail, &total, &free));
  struct statvfs st;
  ASSERT_EQ(statvfs("/", &st), 0);
  // statvfs counts f_blocks in units of f_frsize, not of f_bsize. The total is compared exactly
  // because it doesn't change as files are written, while the free space does.
  EXPECT_EQ(total, static_cast<uint64_t>(st.f_blocks) * st.f_frsize);
  // Blocks kept for privileged users count as free but not as available, so free may be the
  // larger.
  EXPECT_GE(free, avail);
}

TEST_F(LinuxBackendTest, FindsTheFileSystemOfAFatLoopDevice) {
  storage_test::TempDir dir;
  LoopDevice loop(dir);
  if (loop.node.empty()) GTEST_SKIP() << "needs root, mkfs.fat and losetup";
  const std::string& image = loop.image;
  const std::string kernelName = fs::path(loop.node).filename();
  ReloadMachineForTesting();

  // The loop drive, known by its serial (the kernel name).
  int drive = -1;
  for (const base::string16& path : GetDiskInterfacePaths()) {
    ScopedHandle h(CreateFile(path, kGenericRead | kGenericWrite, kFileShareRead));
    if (!h.IsValid()) continue;
    if (DescriptorText(h.Get(), storage_device_descriptor::kSerialNumberOffset) != kernelName)
      continue;
    // The prefix \\.\PhysicalDrive is 17 characters long, and the drive number follows it.
    drive = std::stoi(std::string(path.begin() + 17, path.end()));
    Bytes id;
    ASSERT_TRUE(Identify(h.Get(), &id));
    EXPECT_EQ(AtaText(id, ata_identify::kModel, 40), "Linux Loop Device");
    uint32_t lba28 = 0;
    base::LeReader(id.data(), id.size()).U32(ata_identify::Word(60), &lba28);
    EXPECT_EQ(lba28, 16u * 1024 * 1024 / 512);
  }
  ASSERT_GE(drive, 0) << "loop device not listed";

  char16_t strings[128];
  const uint32_t n = GetLogicalDriveStrings(128, strings);
  ASSERT_LT(n, 128u);
  bool found = false;
  for (uint32_t i = 0; i + 3 <= n; i += 4) {
    const base::string16 root(strings + i, 3);
    // The volume device is named by letter and colon alone, so the backslash of the root is
    // dropped.
    ScopedHandle v(CreateFile(u"\\\\.\\" + root.substr(0, 2), kGenericRead, kFileShareRead));
    if (!v.IsValid()) continue;
    Bytes ext(104, 0);
    uint32_t returned = 0;
    if (!DeviceIoControl(v.Get(), kIoctlVolumeGetVolumeDiskExtents, nullptr, 0, ext.data(), 104,
                         &returned))
      continue;
    // The first field of an extent is the disk number, which ties the volume to the drive found
    // above.
    uint32_t disk = 0;
    base::LeReader(ext.data(), ext.size()).U32(volume_disk_extents::kExtentsOffset, &disk);
    if (static_cast<int>(disk) != drive) continue;
    found = true;
    char16_t fsName[16];
    uint32_t serial = 0;
    ASSERT_TRUE(GetVolumeInformation(root, nullptr, 0, &serial, nullptr, nullptr, fsName, 16));
    EXPECT_EQ(base::string16(fsName), u"FAT");
    EXPECT_EQ(serial, 0x0badcafeu);
    EXPECT_EQ(GetDriveType(root), kDriveFixed);
    Bytes sector(512, 0);
    uint32_t got = 0;
    ASSERT_TRUE(ReadFile(v.Get(), sector.data(), 512, &got));
    // The image has no partition table, so the volume begins at sector 0 of the device and its
    // first sector is that of the image file.
    Bytes expected = storage_test::ReadFileBytes(image);
    expected.resize(512);
    EXPECT_EQ(sector, expected);
  }
  EXPECT_TRUE(found) << "no volume on the loop device";
}

// The access modes of this process's descriptors of |node|.
std::vector<int> AccessModesOf(const std::string& node) {
  std::vector<int> modes;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(entry.path(), ec) != node) continue;
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
    for (std::string line; std::getline(info, line);) {
      // The flags are printed in octal, and stoul skips the tab after the colon. The mask leaves
      // only the access mode: 0100000 becomes 0, which is O_RDONLY.
      if (line.rfind("flags:", 0) == 0)
        modes.push_back(static_cast<int>(std::stoul(line.substr(6), nullptr, 8)) & O_ACCMODE);
    }
  }
  return modes;
}

// A real device opened by the program, even with write access asked and on a
// device the kernel would let it write, takes no write; a device attached
// read-only serves the program all the same.
TEST_F(LinuxBackendTest, ALoopDeviceIsNeverWritten) {
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "attached read-only" : "attached read-write");
    storage_test::TempDir dir;
    LoopDevice loop(dir, readOnly);
    if (loop.node.empty()) GTEST_SKIP() << "needs root, mkfs.fat and losetup";
    const std::string kernelName = fs::path(loop.node).filename();
    const Bytes before = storage_test::ReadFileBytes(loop.image);
    ReloadMachineForTesting();

    int handles = 0;
    for (const base::string16& path : GetDiskInterfacePaths()) {
      ScopedHandle h(CreateFile(path, kGenericRead | kGenericWrite, kFileShareRead));
      if (!h.IsValid() ||
          DescriptorText(h.Get(), storage_device_descriptor::kSerialNumberOffset) != kernelName)
        continue;
      ++handles;
      // The pattern serves twice: it is the data of the refused write, and the read below must
      // replace all of it with the image's own first sector.
      Bytes sector(512, 0x5A);
      uint32_t count = 0;
      EXPECT_FALSE(WriteFile(h.Get(), sector.data(), 512, &count));
      EXPECT_EQ(GetLastError(), kErrorAccessDenied);
      EXPECT_EQ(count, 0u);
      ASSERT_TRUE(ReadFile(h.Get(), sector.data(), 512, &count));
      EXPECT_EQ(count, 512u);
      EXPECT_EQ(sector, Bytes(before.begin(), before.begin() + 512));
      const std::vector<int> modes = AccessModesOf(loop.node);
      // Without this check the loop over the modes would pass with nothing to look at.
      EXPECT_FALSE(modes.empty()) << "the handle holds no descriptor of the device";
      for (int mode : modes) EXPECT_EQ(mode, O_RDONLY);
    }
    // Exactly one listed drive must carry the kernel name. With none, the checks inside the loop
    // would not have run at all.
    EXPECT_EQ(handles, 1) << "the loop device was not listed or not opened";
    EXPECT_TRUE(storage_test::ReadFileBytes(loop.image) == before);
  }
}

}  // namespace
}  // namespace plat
