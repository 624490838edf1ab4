/*
 * Builds simulated machines on disk for the storage tests and switches the process over to them. A
 * test creates a TempDir, writes images and a description into it, then passes the description's
 * path to a MachineScope. Declare the folder before the scope, so that the scope ends while the
 * files still exist. The choice of machine is an environment variable shared by the whole process,
 * so only one scope can be in force at a time.
 */
#include "storage_test_util.h"

#include <stdlib.h>

#include <fstream>

#include "platform/storage/simulated_machine.h"

namespace storage_test {

TempDir::TempDir() { dir_.CreateUniqueTempDir(); }

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                              std::istreambuf_iterator<char>());
}

std::vector<uint8_t> PatternBytes(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  // The low byte of i * 7 alone repeats every 256 bytes; the XOR tells the blocks apart. With seed
  // 1, byte 0 is 1, while byte 4096 is 0x7001 ^ 1, stored as 0.
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<uint8_t>((i * 7 + seed) ^ (i >> 12));
  return bytes;
}

MachineScope::MachineScope(const std::string& descriptionPath) {
  setenv(plat::kMachineEnvironmentVariable, descriptionPath.c_str(), 1);
  plat::ReloadMachineForTesting();
}

MachineScope::~MachineScope() {
  // Unset, not put back to an earlier value: an inner scope would end the outer one's machine too.
  unsetenv(plat::kMachineEnvironmentVariable);
  plat::ReloadMachineForTesting();
}

base::string16 Wide(const std::string& ascii) {
  // Widens byte by byte without decoding, so only ASCII comes through right.
  return base::string16(ascii.begin(), ascii.end());
}

// Each file has its own seed, so the same offset differs between files. The extents don't overlap:
// on drive 0, D ends at 3 MiB and E starts at 4 MiB.
std::string WriteStandardMachine(const TempDir& dir) {
  WriteFile(dir.File("disk0.img"), PatternBytes(8 * kMiB, 1));
  WriteFile(dir.File("disk2.img"), PatternBytes(4 * kMiB, 2));
  WriteFile(dir.File("disk3.img"), PatternBytes(1 * kMiB, 3));
  WriteFile(dir.File("id.bin"), PatternBytes(512, 9));
  WriteFile(dir.File("smart.bin"), PatternBytes(512, 10));
  WriteFile(dir.File("thr.bin"), PatternBytes(512, 11));
  WriteFile(dir.File("nid.bin"), PatternBytes(4096, 12));
  WriteFile(dir.File("health.bin"), PatternBytes(512, 13));
  const std::string description = dir.File("machine.ini");
  WriteText(description,
            "# test machine\n"
            "[machine]\n"
            "windows = 6.1.7601\n"
            "service_pack = Service Pack 1\n"
            "system_drive = D\n"
            "[drive 0]\n"
            "image = disk0.img\n"
            "model = Fixture Disk\n"
            "identify = id.bin\n"
            "smart_data = smart.bin\n"
            "smart_thresholds = thr.bin\n"
            "[drive 2]\n"
            "image = disk2.img\n"
            "bus = usb\n"
            "removable = 1\n"
            "model = USB Stick\n"
            "serial = USB42\n"
            "firmware = 2.10\n"
            "sector_size = 4096\n"
            "[drive 3]\n"
            "image = disk3.img\n"
            "bus = usb\n"
            "bridge = jmicron-nvme\n"
            "nvme_identify = nid.bin\n"
            "nvme_health = health.bin\n"
            "pcie_link = 3 4 3 2\n"
            "[volume D]\n"
            "extent = 0 1048576 2097152\n"
            "free = 1000\n"
            "[volume E]\n"
            "extent = 0 4194304 1048576\n"
            "extent = 2 0 1048576\n"
            "[volume F]\n"
            "extent = 2 1048576 1048576\n");
  return description;
}

}  // namespace storage_test
