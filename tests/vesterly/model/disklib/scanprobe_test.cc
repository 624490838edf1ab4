/*
 * Runs the scanprobe program as a separate process and checks its exit status and output. Each
 * listing test prepares a simulated machine, runs the program, and splits the output into one JSON
 * object per line, disks before volumes. The refusal tests pin the difference between status 2 for
 * arguments that make no sense and status 1 for a request that cannot be carried out.
 */
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "disk_test_util.h"
#include "gtest/gtest.h"
#include "tests/support/run_program.h"

namespace {

using disktest::IdentifyBuilder;
using disktest::SimMachine;
using disktest::SmartBuilder;
using disktest::ThresholdBuilder;

// scanprobe is built beside this test program.
std::string ScanprobePath() {
  // Goes by the location of the running test binary, so the working directory does not matter.
  // read_symlink throws if the link cannot be read.
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "scanprobe").string();
}

// Line ends are dropped, a last line without one still counts, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ScanprobeTest, ListsDisksAndVolumesOfTheSimulatedMachine) {
  SimMachine sim;
  sim.Image("d0.img", 4 << 20);
  sim.Image("d1.img", 2 << 20);
  // The two boot sectors lie where the volumes start: C at 0 and E at 2 MiB, which is 2097152 in
  // the description.
  sim.WriteAt("d0.img", 0, disktest::BootSector("NTFS"));
  sim.WriteAt("d0.img", 2 << 20, disktest::BootSector("FAT32"));
  // The quotes in the model are there to check that the output escapes them.
  sim.Fixture("id0.bin", IdentifyBuilder()
                             .Smart()
                             .Model("PROBE \"DISK\"")
                             .Serial("P0")
                             .Firmware("9.9")
                             .Lba28(40000000)
                             .Word(76, 0x000E)
                             .Word(77, 0x0006)
                             .Word(81, 0x0107)
                             .Build());
  sim.Fixture("data0.bin", SmartBuilder()
                               .Attr(5, 100, 100, 0)
                               .Attr(9, 97, 97, 0x0102030405ull)
                               .Attr(194, 110, 90, 41)
                               .Build());
  sim.Fixture("thr0.bin", ThresholdBuilder().Add(5, 36).Add(9, 0).Add(194, 0).Build());
  sim.Load(
      "[machine]\n"
      "[drive 0]\nimage = d0.img\nidentify = id0.bin\nsmart_data = data0.bin\n"
      "smart_thresholds = thr0.bin\n"
      "[drive 1]\nimage = d1.img\nmodel = PLAIN\nserial = Q1\nfirmware = 1\n"
      "[volume C]\nextent = 0 0 2097152\n"
      "[volume E]\nextent = 0 2097152 1048576\nextent = 1 0 1048576\n");

  std::string out;
  ASSERT_EQ(test_support::RunProgram({ScanprobePath(), "--list"}, &out), 0);
  const std::vector<std::string> lines = Lines(out);
  // Two disks plus three volume lines: E has extents on two disks and is listed once for each.
  ASSERT_EQ(lines.size(), 5u) << out;

  const std::string& disk0 = lines[0];
  // Looks for parts, so field order and further fields stay free. Raw values print high byte
  // first: 41 is 0x29 and ends its text in 29. The comma after a number keeps a longer number from
  // matching. For the capacity, 40000000 * 512 bytes are 20480 MB, and 20480 - 49 = 20431.
  for (const char* part :
       {"\"index\":0", "\"model\":\"PROBE \\\"DISK\\\"\"", "\"serial\":\"P0\"",
        "\"firmware\":\"9.9\"", "\"interface\":\"Serial ATA\"",
        "\"transferMode\":\"SATA/600 | SATA/600\"",
        "\"standard\":\"ATA/ATAPI-7 | ATA8-ACS version 2d\"", "\"temperature\":41",
        "\"powerOnHours\":0,", "\"powerOnCount\":0", "\"health\":1", "\"profile\":\"Smart\"",
        "{\"id\":5,\"value\":100,\"worst\":100,\"threshold\":36,\"raw\":\"000000000000\"}",
        "{\"id\":9,\"value\":97,\"worst\":97,\"threshold\":0,\"raw\":\"000102030405\"}",
        "{\"id\":194,\"value\":110,\"worst\":90,\"threshold\":0,\"raw\":\"000000000029\"}"})
    EXPECT_NE(disk0.find(part), std::string::npos) << part << "\n" << disk0;
  // 40000000 sectors of 512 bytes, less the 49 MB the capacity rule takes off.
  EXPECT_NE(disk0.find("\"capacityMB\":20431,"), std::string::npos) << disk0;

  const std::string& disk1 = lines[1];
  EXPECT_NE(disk1.find("\"index\":1,\"model\":\"PLAIN\""), std::string::npos) << disk1;
  // This drive has an identity but no SMART data: health 0, the unknown temperature -1000 and an
  // empty attribute list.
  EXPECT_NE(disk1.find("\"health\":0"), std::string::npos);
  EXPECT_NE(disk1.find("\"temperature\":-1000"), std::string::npos);
  EXPECT_NE(disk1.find("\"attributes\":[]"), std::string::npos);

  EXPECT_EQ(lines[2], "{\"letter\":\"C\",\"disk\":0,\"fs\":5,\"sizeBytes\":2097152}");
  // Both lines for E carry the size of the whole volume, 1048576 + 1048576, not that of the extent
  // on the disk named.
  EXPECT_EQ(lines[3], "{\"letter\":\"E\",\"disk\":0,\"fs\":3,\"sizeBytes\":2097152}");
  EXPECT_EQ(lines[4], "{\"letter\":\"E\",\"disk\":1,\"fs\":3,\"sizeBytes\":2097152}");
}

TEST(ScanprobeTest, ListsDisksBehindEveryBridgeFamily) {
  SimMachine sim;
  disktest::LoadUsbBridgeMachine(sim);
  std::string out;
  ASSERT_EQ(test_support::RunProgram({ScanprobePath(), "--list", "--all-bridges"}, &out), 0);
  const std::vector<std::string> lines = Lines(out);
  // One entry per listed disk, in output order. For the third, the 315 K of its health log appears
  // as 315 - 273 = 42, and its row 12 has the raw value 0xBB8, which is the 3000 power-on hours.
  const std::vector<std::vector<std::string>> expected = {
      {"\"model\":\"SAT DISK\"", "\"commandType\":\"sa\"", "\"temperature\":40",
       "\"powerOnHours\":1000", "\"health\":1", "{\"id\":194,"},
      {"\"model\":\"JMICRON DISK\"", "\"commandType\":\"jm\"", "\"temperature\":35",
       "\"powerOnHours\":2000", "\"health\":1", "{\"id\":5,\"value\":90,"},
      {"\"model\":\"JM NVME\"", "\"serial\":\"NJ2\"", "\"commandType\":\"nj\"",
       "\"interface\":\"USB (NVM Express)\"", "\"transferMode\":\"PCIe 3.0 x2 | PCIe 3.0 x4\"",
       "\"temperature\":42", "\"powerOnHours\":3000", "\"powerOnCount\":77", "\"health\":1",
       "\"profile\":\"SmartNVMe\"", "{\"id\":12,\"value\":0,\"worst\":0,\"threshold\":0,"
       "\"raw\":\"000000000BB8\"}"},
      {"\"model\":\"AS NVME\"", "\"commandType\":\"na\"", "\"transferMode\":\"---- | ----\"",
       "\"temperature\":27", "\"powerOnHours\":4000", "\"health\":2"},
  };
  // The exact count matters: drive 5 of this machine echoes its requests and must not be listed as
  // a disk.
  ASSERT_EQ(lines.size(), expected.size()) << out;
  for (size_t i = 0; i < expected.size(); ++i)
    for (const std::string& part : expected[i])
      EXPECT_NE(lines[i].find(part), std::string::npos) << part << "\n" << lines[i];

  // Without the option only the SAT family is tried, as in the program.
  ASSERT_EQ(test_support::RunProgram({ScanprobePath(), "--list"}, &out), 0);
  ASSERT_EQ(Lines(out).size(), 1u) << out;
  EXPECT_NE(out.find("\"model\":\"SAT DISK\""), std::string::npos);
}

TEST(ScanprobeTest, UnknownCommand) {
  std::string out;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{ScanprobePath(), "--nothing"},
        std::vector<std::string>{ScanprobePath(), "--list", "--bridges"}}) {
    EXPECT_EQ(test_support::RunProgram(args, &out), 2);
    // Standard output alone is captured here, and it must stay empty so that a reader of the
    // listing never gets a message in place of data.
    EXPECT_TRUE(out.empty());
  }
}

TEST(ScanprobeTest, RefusesWhatItCannotScanWithAMessage) {
  SimMachine sim;
  sim.Image("d0.img", 2 << 20);
  sim.WriteAt("d0.img", 1 << 20, disktest::BootSector("NTFS"));
  sim.Load("[machine]\n[drive 0]\nimage = d0.img\n"
           "[volume C]\nextent = 0 0 1048576\n"           // zeros: no file system
           "[volume D]\nextent = 0 1048576 1048576\n");  // an NTFS name, no volume behind it
  const std::string usage = "usage: scanprobe";
  // CD is malformed and gives 2, while Q: is well formed but absent and gives 1. The last case
  // also shows that a lower-case letter without a colon is accepted and reported as D.
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } const cases[] = {
      {{"--nothing"}, 2, usage},
      {{"--volume"}, 2, usage},
      {{"--volume", "C:", "--restore"}, 2, usage},
      {{"--volume", "C:", "--bogus"}, 2, usage},
      {{"--volume", "CD"}, 2, "not a volume: CD"},
      {{"--volume", "Q:"}, 1, "no volume Q: on this machine"},
      {{"--volume", "C:"}, 1, "C: holds no file system that a quick scan reads"},
      // Its file system is known but cannot be read.
      {{"--volume", "d"}, 1, "cannot read the volume D: the scan failed"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {ScanprobePath()};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(c.arguments.back());
    std::string out;
    // Standard error is merged into the output, because that is where the messages go.
    EXPECT_EQ(test_support::RunProgram(argv, &out, test_support::StandardError::kToOutput),
              c.status);
    // rfind with position 0 matches at the start only, so this is a prefix test; the text after
    // the prefix is free as long as it stays on one line.
    EXPECT_EQ(out.rfind(c.message, 0), 0u) << out;
    EXPECT_EQ(Lines(out).size(), 1u) << out;
  }
}

}  // namespace
