/*
 * Checks what the disk library reports about the system it runs on: error texts, the version line,
 * architecture codes, Windows components and the WMI service, which here stands for a mounted
 * sysfs. Some functions work on facts passed in and are tested with fixed tables; others read the
 * running host, so their results are compared with a second probe. The service tests collect debug
 * texts through a shared sink, which must be reset before the vector it writes to goes away.
 */
#include <sys/utsname.h>

#include <string>
#include <vector>

#include "base/files/scoped_temp_dir.h"
#include "disk_test_util.h"
#include "gtest/gtest.h"
#include "model/disklib/DebugOutput.h"
#include "model/disklib/SystemInfo.h"
#include "model/disklib/WmiService.h"
#include "platform/storage/device_io.h"

namespace {

using disktest::Narrow;

TEST(SystemInfoTest, ErrorTextOfTheLastError) {
  const struct {
    uint32_t error;
    const char* text;
  } cases[] = {
      {plat::kErrorFileNotFound, "No such file or directory"},
      {plat::kErrorAccessDenied, "Permission denied"},
      {plat::kErrorIoDevice, "Input/output error"},
      {plat::kErrorInvalidParameter, "Invalid argument"},
      {12345, ""},
  };
  for (const auto& c : cases) {
    // The text is looked up from the last error, so it has to be set directly before the call. A
    // code without a text gives an empty string.
    plat::SetLastError(c.error);
    EXPECT_EQ(Narrow(GetSystemErrorText()), c.text) << c.error;
  }
}

TEST(SystemInfoTest, VersionLine) {
  // PRETTY_NAME wins over NAME, quotes and backslashes are removed, and an empty or missing name
  // becomes Linux. The kernel text gives major, minor and build: 6.8.5-301 is 6.8 Build 5, and a
  // missing part counts as 0. The build number stops at 999999, and an unknown machine is shown as
  // x86.
  const struct {
    const char* osRelease;
    const char* kernel;
    const char* machine;
    const char* line;
  } cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
       "6.1.0-18-amd64", "x86_64", "Debian GNU/Linux 12 (bookworm)  [6.1 Build 0] (x64)"},
      {"NAME=Fedora\n", "6.8.5-301.fc40.aarch64", "aarch64", "Fedora  [6.8 Build 5] (ARM64)"},
      {"PRETTY_NAME='It\\'s mine'\n", "5.15", "armv7l", "It's mine  [5.15 Build 0] (ARM32)"},
      {"", "", "i686", "Linux  [0.0 Build 0] (x86)"},
      {"garbage\n=\nPRETTY_NAME=\n", "4.19.999999999", "riscv64", "Linux  [4.19 Build 999999] (x86)"},
  };
  for (const auto& c : cases) {
    SystemFacts facts;
    facts.osRelease = c.osRelease;
    facts.kernelRelease = c.kernel;
    facts.machine = c.machine;
    EXPECT_EQ(Narrow(VersionLineOf(facts)), c.line) << c.osRelease;
  }
  // The running system's line ends with its architecture.
  const std::string line = Narrow(GetWindowsVersionText());
  EXPECT_NE(line.find(" Build "), std::string::npos) << line;
  EXPECT_EQ(line.back(), ')');
}

TEST(SystemInfoTest, Architecture) {
  // An unknown machine gives 0xFFFF, although the version line prints x86 for it.
  const struct {
    const char* machine;
    uint16_t code;
  } cases[] = {
      {"x86_64", kProcessorArchitectureAmd64}, {"aarch64", kProcessorArchitectureArm64},
      {"armv7l", kProcessorArchitectureArm},   {"ia64", kProcessorArchitectureIa64},
      {"i686", kProcessorArchitectureIntel},   {"riscv64", 0xFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(ArchitectureOfMachine(c.machine), c.code) << c.machine;

  struct utsname u;
  ASSERT_EQ(uname(&u), 0);
  // Taken from uname, so the test holds on any host: of the codes tried, at most the host's own
  // counts as native.
  const uint16_t native = ArchitectureOfMachine(u.machine);
  for (uint16_t code : {kProcessorArchitectureAmd64, kProcessorArchitectureArm,
                        kProcessorArchitectureArm64, kProcessorArchitectureIa64})
    EXPECT_EQ(IsNativeArchitecture(code), code == native) << code;
  EXPECT_FALSE(IsWow64());
}

TEST(SystemInfoTest, NothingOfWindowsIsInstalled) {
  // Filled beforehand to show that the text is cleared even though the file has no version to
  // give.
  base::string16 text = u"left over";
  EXPECT_EQ(GetFileVersionNumber(u"/proc/self/exe", &text), 0);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(GetInternetExplorerVersion(), 0);
  EXPECT_FALSE(IsOldInternetExplorer());
  EXPECT_FALSE(IsInternetExplorer55Or6());
  EXPECT_FALSE(IsDotNet2Installed());
  EXPECT_FALSE(IsDotNet4Installed());
  EXPECT_TRUE(FileExists(u"/proc/self/exe"));
  EXPECT_FALSE(FileExists(u"/nonexistent/file"));
}

TEST(SystemInfoTest, WorkstationVersion6) {
  // A missing product_type counts as a workstation. The version check is not a plain minimum: 6.1
  // and 10.0 pass, while 6.2 does not.
  const struct {
    const char* machine;
    bool workstation;
  } cases[] = {
      {"windows = 6.1.7601\nproduct_type = 1\n", true},
      {"windows = 10.0.19045\n", true},
      {"windows = 6.2.9200\n", false},
      {"windows = 6.1.7601\nproduct_type = 3\n", false},
      {"windows = 5.1.2600\n", false},
  };
  for (const auto& c : cases) {
    disktest::SimMachine sim;
    sim.Load(std::string("[machine]\n") + c.machine);
    EXPECT_EQ(IsWorkstationVersion6(), c.workstation) << c.machine;
  }
}

TEST(WmiServiceTest, RunsWhereSysfsIsMounted) {
  // Compared with the mount probe and not with a fixed answer, since a host may lack sysfs.
  // Starting the service cannot change the outcome.
  EXPECT_EQ(IsWmiServiceRunning(), IsSysfsMountedAt("/sys"));
  EXPECT_EQ(StartWmiService(), IsWmiServiceRunning());

  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  // A fresh directory is not a sysfs mount, so the start must fail there, after reporting its
  // steps in exactly this order.
  EXPECT_FALSE(IsSysfsMountedAt(dir.GetPath().value()));
  std::vector<std::string> texts;
  SetDiskDebugSink([&texts](const base::string16& t) { texts.push_back(Narrow(t)); });
  EXPECT_FALSE(StartWmiServiceAt(dir.GetPath().value()));
  // The sink holds a reference to the local vector and must not outlive it.
  SetDiskDebugSink(nullptr);
  const std::vector<std::string> expected = {"sStatus.dwCurrentState:00000001", "StartService - 1",
                                             "QueryServiceStatus - 1", "QueryServiceStatus - 2"};
  EXPECT_EQ(texts, expected);
}

TEST(WmiServiceTest, FurtherEntryPointsGiveTheStartsResult) {
  std::vector<std::string> texts;
  SetDiskDebugSink([&texts](const base::string16& t) { texts.push_back(Narrow(t)); });
  const bool started = StartWmiService();
  const std::vector<std::string> startTexts = texts;
  for (bool (*entry)() : {&EnsureWmiService, &StartWmiServiceNow}) {
    // The sink keeps appending, so the texts of the previous entry point must go before the next
    // comparison.
    texts.clear();
    EXPECT_EQ(entry(), started);
    // The same steps, reported the same way.
    EXPECT_EQ(texts, startTexts);
  }
  SetDiskDebugSink(nullptr);
}

}  // namespace
