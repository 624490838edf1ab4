// End to end: scanprobe whose scan cache lies on a disk with less room than
// the margin it keeps stores no content, still lists every deleted file, says
// so once and ends with its own exit status.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/files/scoped_temp_dir.h"
#include "gtest/gtest.h"
#include "tests/support/deleted_fat_image.h"
#include "tests/support/file_digest.h"
#include "tests/support/json_object.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/text_count.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 3;
constexpr size_t kSize = 64 * 1024;
constexpr int kCacheSpaceShortStatus = 3;
constexpr char kMessage[] = "is short of space";

struct Probe {
  int status = -1;
  std::string output;  // standard output and error
  std::vector<test_support::JsonObject> found;
  std::vector<test_support::JsonObject> restored;
};

Probe RunProbe(const fs::path& work, const fs::path& temp) {
  const fs::path probe = fs::read_symlink("/proc/self/exe").parent_path() / "scanprobe";
  test_support::ScopedSetEnvironment machine("VESTERLY_MACHINE", (work / "machine.ini").string());
  test_support::ScopedSetEnvironment tmpdir("TMPDIR", temp.string());
  const fs::path restored = work / "restored";
  fs::remove_all(restored);
  fs::create_directories(restored);
  Probe run;
  run.status = test_support::RunProgramWithDeadline(
      {probe.string(), "--volume", "D:", "--restore", restored.string()}, &run.output,
      test_support::StandardError::kToOutput, 120);
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    test_support::JsonObject object;
    if (!test_support::ParseJsonLine(line, &object))
      continue;
    (object.count("restored") ? run.restored : run.found).push_back(object);
  }
  return run;
}

using test_support::CountOf;

TEST(ScanProbeCacheSpaceTest, ADiskWithoutRoomForTheCacheIsToldByMessageAndStatus) {
  base::ScopedTempDir temp;
  ASSERT_TRUE(temp.CreateUniqueTempDir());
  const fs::path work(temp.GetPath().value());
  if (!test_support::MakeImageOfDeletedFiles(work / "fat.img", kFiles, kSize))
    GTEST_SKIP() << "mkfs.fat or mtools is not available";
  {
    std::ofstream machine(work / "machine.ini");
    machine << "[machine]\n[drive 0]\nimage = fat.img\n[volume D]\nextent = 0 0 "
            << fs::file_size(work / "fat.img") << "\n";
  }

  // A disk of 8 MiB: far less free than the 1 GiB the cache leaves free.
  const fs::path small = work / "small";
  fs::create_directories(small);
  const bool mounted =
      geteuid() == 0 && mount("none", small.c_str(), "tmpfs", 0, "size=8m,mode=1777") == 0;
  if (!mounted) {
    // Root in a container may lack the right to mount.
    GTEST_SKIP() << "a small tmpfs could not be mounted (root and the right to mount needed)";
  }
  const Probe shortOfSpace = RunProbe(work, small);
  umount2(small.c_str(), MNT_DETACH);

  EXPECT_EQ(shortOfSpace.status, kCacheSpaceShortStatus) << shortOfSpace.output;
  EXPECT_EQ(CountOf(shortOfSpace.output, kMessage), 1u) << shortOfSpace.output;
  // Every file is listed, none with content, and none restored as success.
  ASSERT_EQ(shortOfSpace.found.size(), size_t{kFiles}) << shortOfSpace.output;
  for (int n = 0; n < kFiles; ++n) {
    EXPECT_EQ(shortOfSpace.found[n].at("name"), test_support::DeletedFileName(n));
    EXPECT_EQ(shortOfSpace.found[n].at("sha256"), "");
  }
  ASSERT_EQ(shortOfSpace.restored.size(), size_t{kFiles});
  for (const auto& line : shortOfSpace.restored)
    EXPECT_NE(line.at("result"), "0");

  // The same scan with its cache on a disk with room (this machine's
  // temporary folder) stores every content and tells nothing.
  const Probe withRoom = RunProbe(work, fs::temp_directory_path());
  EXPECT_EQ(withRoom.status, 0) << withRoom.output;
  EXPECT_EQ(CountOf(withRoom.output, kMessage), 0u) << withRoom.output;
  ASSERT_EQ(withRoom.found.size(), size_t{kFiles}) << withRoom.output;
  for (int n = 0; n < kFiles; ++n) {
    const std::vector<uint8_t> bytes = test_support::DeletedFileBytes(kSize, n);
    EXPECT_EQ(withRoom.found[n].at("sha256"),
              test_support::Sha256(std::string(bytes.begin(), bytes.end())));
  }
}

}  // namespace
