// End to end: a scan of a real NTFS image exported to a result file, then
// imported by a new process, which previews and restores the files from the
// cache the result file names.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/DatLibFile.h"
#include "gtest/gtest.h"
#include "tests/support/result_file_text.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_environment.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every value of |key| in the tool's JSON lines.
std::multiset<std::string> Values(const std::string& output, const std::string& key) {
  std::multiset<std::string> values;
  const std::regex pattern("\"" + key + "\":\"([^\"]*)\"");
  for (std::sregex_iterator it(output.begin(), output.end(), pattern), end; it != end; ++it)
    values.insert((*it)[1].str());
  return values;
}

// Names and contents of the files in |folder|.
std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadAll(entry.path());
  return files;
}

class ScanProbeResultFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() / ("scanprobe_result_" + std::to_string(getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(work_); }

  fs::path work_;
};

TEST_F(ScanProbeResultFileTest, ExportedScanIsRestoredByANewProcess) {
  std::string log;
  const int made = test_support::RunProgram(
      {"bash", (fs::path(TOLVANE_SOURCE_DIR) / "tests/fixtures/make_ntfs_image.sh").string(),
       work_.string()},
      &log, test_support::StandardError::kDiscard);
  if (made == 77)
    GTEST_SKIP() << "FUSE or the NTFS tools are not available";
  ASSERT_EQ(made, 0) << log;
  {
    std::ofstream machine(work_ / "machine.ini");
    machine << "[machine]\n[drive 0]\nimage = ntfs.img\n[volume D]\nextent = 0 0 "
            << fs::file_size(work_ / "ntfs.img") << "\n";
  }
  // The key and the cache go to this user's folders, which outlive a run.
  test_support::ScopedUnsetEnvironment environment(
      {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "PKEXEC_UID", "SUDO_UID",
       "VESTERLY_MACHINE"});
  setenv("HOME", (work_ / "home").c_str(), 1);
  setenv("VESTERLY_MACHINE", (work_ / "machine.ini").c_str(), 1);
  const std::string probe = (fs::read_symlink("/proc/self/exe").parent_path() / "scanprobe");
  const fs::path result = work_ / "result.KZT";
  fs::create_directories(work_ / "scanned");
  fs::create_directories(work_ / "imported");

  std::string scanned;
  ASSERT_EQ(0, test_support::RunProgram({probe, "--volume", "D:", "--export", result.string(),
                                         "--restore", (work_ / "scanned").string()},
                                        &scanned));
  ASSERT_TRUE(fs::exists(result));
  std::string imported;
  ASSERT_EQ(0, test_support::RunProgram(
                   {probe, "--import", result.string(), "--restore", (work_ / "imported").string()},
                   &imported));

  // The same files with the same contents, read through the cache named in
  // the result file (the cache of the first run, in this user's folder).
  EXPECT_EQ(Values(scanned, "name"), Values(imported, "name"));
  EXPECT_EQ(Values(scanned, "path"), Values(imported, "path"));
  const std::multiset<std::string> hashes = Values(scanned, "sha256");
  EXPECT_EQ(hashes, Values(imported, "sha256"));
  EXPECT_GT(hashes.size(), hashes.count(""));
  const std::map<std::string, std::string> restored = Files(work_ / "scanned");
  ASSERT_FALSE(restored.empty());
  EXPECT_TRUE(restored == Files(work_ / "imported"));
  size_t caches = 0;
  for (const auto& entry :
       fs::directory_iterator(work_ / "home/.local/state/KZTRecovery/Cache"))
    caches += entry.path().filename().string().rfind("rkdata", 0) == 0;
  EXPECT_EQ(1u, caches);

  // A result file that cannot be read is an error.
  std::string none;
  EXPECT_NE(0, test_support::RunProgram({probe, "--import", (work_ / "missing.KZT").string()},
                                        &none, test_support::StandardError::kDiscard));
  EXPECT_EQ("", none);
}

TEST_F(ScanProbeResultFileTest, AnImportWhoseDataFileIsAFifoSaysSoAndDoesNotWait) {
  test_support::ScopedUnsetEnvironment environment(
      {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "PKEXEC_UID", "SUDO_UID",
       "VESTERLY_MACHINE"});
  setenv("HOME", (work_ / "home").c_str(), 1);
  const fs::path cache = work_ / "home/.local/state/KZTRecovery/Cache";
  fs::create_directories(cache);
  ASSERT_EQ(0, mkfifo((cache / "rkdata7.dat").c_str(), 0600));
  const std::string xml = test_support::OneFileResultXml("rkdata7.dat", "x.txt", 28, 10);
  DatLibWriteRecord record;
  record.wordB = record.wordC = 1;
  record.payload = xml.data();
  record.length = static_cast<uint32_t>(xml.size());
  record.key = 0x21;
  const fs::path result = work_ / "fifo.KZT";
  ASSERT_TRUE(DatLibEncodeFile(base::FilePath(result.string()), record));
  fs::create_directories(work_ / "restored");

  const std::string probe = (fs::read_symlink("/proc/self/exe").parent_path() / "scanprobe");
  std::string output;
  // A tool that waits on the FIFO is killed at the deadline (-1).
  EXPECT_EQ(1, test_support::RunProgramWithDeadline(
                   {probe, "--import", result.string(), "--restore",
                    (work_ / "restored").string()},
                   &output, test_support::StandardError::kToOutput, 60))
      << output;
  EXPECT_NE(std::string::npos, output.find("cannot read the data of the files in")) << output;
  EXPECT_EQ((std::multiset<std::string>{"x.txt"}), Values(output, "name"));
  EXPECT_NE(std::string::npos, output.find("\"result\":-1")) << output;
  EXPECT_TRUE(fs::is_empty(work_ / "restored"));
}

}  // namespace
