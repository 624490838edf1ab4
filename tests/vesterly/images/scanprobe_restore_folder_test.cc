// End to end: scanprobe asked to restore into a folder that is not there
// says so once, before it scans or restores anything.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/files/scoped_temp_dir.h"
#include "gtest/gtest.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_environment.h"

namespace {

namespace fs = std::filesystem;

bool Succeeds(const std::vector<std::string>& argv) {
  return test_support::RunProgram(argv, nullptr, test_support::StandardError::kDiscard) == 0;
}

TEST(ScanprobeRestoreFolderTest, AFolderThatIsNotThereIsToldOnceAndNothingIsDone) {
  base::ScopedTempDir temp;
  ASSERT_TRUE(temp.CreateUniqueTempDir());
  const fs::path work(temp.GetPath().value());
  const fs::path image = work / "fat.img";
  // A FAT16 volume with a few deleted files, each of which a restore would try.
  setenv("MTOOLS_SKIP_CHECK", "1", 1);
  ASSERT_TRUE(Succeeds({"truncate", "-s", "8M", image.string()}));
  ASSERT_TRUE(Succeeds({"mkfs.fat", "-F", "16", "-s", "2", image.string()}));
  for (int i = 0; i < 5; ++i) {
    const fs::path file = work / ("file" + std::to_string(i) + ".txt");
    std::ofstream(file) << std::string(3000 + i, 'a' + i);
    ASSERT_TRUE(Succeeds({"mcopy", "-i", image.string(), file.string(), "::/"}));
  }
  for (int i = 0; i < 5; ++i)  // a quick scan lists deleted files
    ASSERT_TRUE(Succeeds({"mdel", "-i", image.string(), "::/file" + std::to_string(i) + ".txt"}));
  {
    std::ofstream machine(work / "machine.ini");
    machine << "[machine]\n[drive 0]\nimage = fat.img\n[volume D]\nextent = 0 0 "
            << fs::file_size(image) << "\n";
  }
  std::ofstream(work / "a_file") << "x";
  test_support::ScopedUnsetEnvironment environment({"VESTERLY_MACHINE"});
  setenv("VESTERLY_MACHINE", (work / "machine.ini").c_str(), 1);
  const fs::path probe = fs::read_symlink("/proc/self/exe").parent_path() / "scanprobe";

  struct Case {
    fs::path folder;
    const char* why;
  } cases[] = {
      {work / "missing", "no such folder"},
      {work / "missing" / "below", "no such folder"},
      {work / "a_file", "not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.string());
    std::string output;
    EXPECT_EQ(1, test_support::RunProgramWithDeadline(
                     {probe.string(), "--volume", "D:", "--restore", c.folder.string()}, &output,
                     test_support::StandardError::kToOutput, 120));
    // One line and nothing else: no scan listed, no file tried.
    EXPECT_EQ(output, "cannot restore into " + c.folder.string() + ": " + c.why + "\n");
    EXPECT_FALSE(fs::exists(c.folder) && fs::is_directory(c.folder));
  }
  // The same volume into a folder that is there: the files are restored.
  fs::create_directories(work / "restored");
  std::string output;
  EXPECT_EQ(0, test_support::RunProgramWithDeadline(
                   {probe.string(), "--volume", "D:", "--restore", (work / "restored").string()},
                   &output, test_support::StandardError::kToOutput, 120))
      << output;
  // (A deleted short name has lost its first letter.)
  for (int i = 0; i < 5; ++i) {
    std::ifstream in(work / "restored" / ("~ile" + std::to_string(i) + ".txt"));
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string(3000 + i, 'a' + i)) << output;
  }
}

}  // namespace
