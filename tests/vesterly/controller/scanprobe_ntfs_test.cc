// End to end: a real NTFS image with deleted files, scanned and restored by
// scanprobe through a simulated machine.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/support/file_digest.h"
#include "tests/support/json_object.h"
#include "tests/support/wait_until.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using test_support::JsonObject;
using test_support::ParseJsonLine;

using test_support::Lines;
using test_support::ReadAll;
using test_support::Sha256;

// "a/b/c.txt" -> "D:\a\b\"
std::string VolumeFolder(const std::string& relative) {
  std::string folder = "D:\\";
  size_t slash = relative.rfind('/');
  if (slash != std::string::npos) {
    for (char c : relative.substr(0, slash + 1))
      folder.push_back(c == '/' ? '\\' : c);
  }
  return folder;
}

fs::path ProgramFolder() {
  return fs::read_symlink("/proc/self/exe").parent_path();
}

// Runs |command| and collects its standard output; -1 when it did not end
// normally.
int RunCommand(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return -1;
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    output->append(buffer, count);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One image for the suite, in |image_| with its lists beside it, and a
// machine description that makes it volume D:.
class ScanProbeNtfsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    image_ = fs::temp_directory_path() / ("scanprobe_ntfs_image_" + std::to_string(getpid()));
    fs::remove_all(image_);
    fs::create_directories(image_);
    const fs::path script = fs::path(TOLVANE_SOURCE_DIR) / "tests/fixtures/make_ntfs_image.sh";
    std::string output;
    made_ = RunCommand("bash '" + script.string() + "' '" + image_.string() + "' 2>&1", &output);
    if (made_ == 77)
      skip_ = "FUSE or the NTFS tools are not available: " + output;
    else if (made_ != 0)
      failure_ = output;
    std::ofstream machine(image_ / "machine.ini");
    machine << "[machine]\n[drive 0]\nimage = ntfs.img\n[volume D]\nextent = 0 0 "
            << (made_ == 0 ? fs::file_size(image_ / "ntfs.img") : 1) << "\n";
  }
  static void TearDownTestSuite() { fs::remove_all(image_); }

  void SetUp() override {
    if (made_ == 77)
      GTEST_SKIP() << skip_;
    ASSERT_EQ(made_, 0) << failure_;
    work_ = fs::temp_directory_path() / ("scanprobe_ntfs_" + std::to_string(getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(work_); }

  // scanprobe on the image's volume D:, with |arguments| (quoted already).
  static std::string Probe(const std::string& arguments, const fs::path& temp = fs::path()) {
    std::string command = "VESTERLY_MACHINE='" + (image_ / "machine.ini").string() + "' ";
    if (!temp.empty())
      command += "TMPDIR='" + temp.string() + "' ";
    return command + "'" + (ProgramFolder() / "scanprobe").string() + "' --volume D: " + arguments;
  }

  static fs::path image_;
  static int made_;
  static std::string skip_;
  static std::string failure_;
  fs::path work_;
};

fs::path ScanProbeNtfsTest::image_;
int ScanProbeNtfsTest::made_ = -1;
std::string ScanProbeNtfsTest::skip_;
std::string ScanProbeNtfsTest::failure_;

TEST_F(ScanProbeNtfsTest, FindsAndRestoresEveryDeletedFile) {
  const fs::path restored = work_ / "restored";
  fs::create_directories(restored);
  // A name that is taken already: the file is written under a numbered name.
  { std::ofstream(restored / "tiny.txt") << "keep me"; }

  std::string output;
  ASSERT_EQ(RunCommand(Probe("--restore '" + restored.string() + "'"), &output), 0);

  // Every deleted file, keyed by folder and name.
  std::map<std::string, std::string> expected;  // key -> original path
  for (const std::string& relative : Lines(image_ / "deleted.txt")) {
    std::string name = fs::path(relative).filename().string();
    expected[VolumeFolder(relative) + name] = relative;
  }
  ASSERT_FALSE(expected.empty());

  std::set<std::string> found;
  std::vector<std::string> foundInOrder;  // keys
  std::vector<JsonObject> restores;       // in the order the files were found
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    JsonObject object;
    ASSERT_TRUE(ParseJsonLine(line, &object)) << line;
    if (object.count("restored")) {
      restores.push_back(object);
      continue;
    }
    const std::string key = object["path"] + object["name"];
    foundInOrder.push_back(key);
    SCOPED_TRACE(key);
    ASSERT_TRUE(expected.count(key)) << "not a deleted file: " << line;
    EXPECT_TRUE(found.insert(key).second) << "reported twice";
    const fs::path original = image_ / "originals" / expected[key];
    const std::string bytes = ReadAll(original);
    EXPECT_EQ(std::stoll(object["size"]), static_cast<long long>(bytes.size()));
    EXPECT_EQ(object["sha256"], bytes.empty() ? std::string() : Sha256(bytes));
    const fs::path parent = fs::path(expected[key]).parent_path();
    EXPECT_EQ(object["parent"], parent.empty() ? std::string() : parent.filename().string());
  }
  for (const auto& [key, relative] : expected)
    EXPECT_TRUE(found.count(key)) << "deleted file not found: " << relative;
  for (const std::string& live : Lines(image_ / "live.txt")) {
    std::string key = VolumeFolder(live) + fs::path(live).filename().string();
    EXPECT_FALSE(found.count(key)) << "live file reported: " << live;
  }

  // Every found file is restored, an empty one as an empty file; each line
  // names the file written, which equals the deleted original.
  ASSERT_EQ(restores.size(), foundInOrder.size());
  std::set<std::string> written;
  bool sawEmpty = false;
  for (size_t i = 0; i < restores.size(); ++i) {
    const std::string& relative = expected[foundInOrder[i]];
    SCOPED_TRACE(relative);
    JsonObject& line = restores[i];
    EXPECT_EQ(line["restored"], fs::path(relative).filename().string());
    EXPECT_EQ(line["result"], "0");
    ASSERT_FALSE(line["written"].empty());
    EXPECT_TRUE(written.insert(line["written"]).second) << "written twice";
    const std::string bytes = ReadAll(image_ / "originals" / relative);
    sawEmpty |= bytes.empty();
    EXPECT_TRUE(fs::is_regular_file(restored / line["written"]));
    EXPECT_TRUE(ReadAll(restored / line["written"]) == bytes);
  }
  EXPECT_TRUE(sawEmpty) << "the image holds no deleted empty file";
  EXPECT_TRUE(written.count("tiny (1).txt"));
  EXPECT_EQ(ReadAll(restored / "tiny.txt"), "keep me");
  EXPECT_EQ(written.size() + 1, static_cast<size_t>(std::distance(
                                    fs::directory_iterator(restored), fs::directory_iterator())));

  // A restore folder that is not there: a non-zero status and one message
  // (on standard error), before anything is listed or tried.
  output.clear();
  EXPECT_EQ(RunCommand(Probe("--restore '" + (work_ / "missing").string() + "' 2>&1"), &output), 1);
  EXPECT_EQ(output, "cannot restore into " + (work_ / "missing").string() + ": no such folder\n");
  EXPECT_FALSE(fs::exists(work_ / "missing"));
}

// The run folders of runs that were killed are removed by the next run;
// those of live runs stay.
TEST_F(ScanProbeNtfsTest, AKilledRunLeavesNoKeyOrCacheBehind) {
  const fs::path temp = work_ / "tmp";
  const fs::path runs = temp / ("scanprobe-" + std::to_string(geteuid()));
  fs::create_directories(temp);

  // A real run, killed once it has its key (tried again should a run end
  // before the kill reaches it).
  const std::string command = "exec env " + Probe("--no-content", temp) + " >/dev/null";
  fs::path killed;
  bool signalled = false;
  for (int attempt = 0; attempt < 5 && !signalled; ++attempt) {
    pid_t pid = 0;
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    ASSERT_EQ(posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    killed.clear();
    test_support::WaitUntil([&] {
      std::error_code ignored;
      for (fs::directory_iterator it(runs, ignored), end; it != end; it.increment(ignored)) {
        if (fs::exists(it->path() / "lock") && fs::exists(it->path() / "data"))
          killed = it->path();
      }
      return !killed.empty();
    });
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_FALSE(killed.empty()) << "the run made no work folder";
    signalled = WIFSIGNALED(status);
  }
  ASSERT_TRUE(signalled) << "every run ended before it was killed";
  ASSERT_TRUE(fs::exists(killed));

  // A live run's folder (its lock held here) and one that is just starting.
  const fs::path live = runs / "run.live";
  fs::create_directories(live / "data");
  const int lock = open((live / "lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  const fs::path starting = runs / "run.starting";
  fs::create_directories(starting);

  std::string output;
  EXPECT_EQ(RunCommand(Probe("--no-content", temp), &output), 0);
  EXPECT_FALSE(fs::exists(killed)) << "a killed run's key and cache are left";
  EXPECT_TRUE(fs::exists(live / "data"));
  EXPECT_TRUE(fs::exists(starting));
  close(lock);
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(runs))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"run.live", "run.starting"}));
}

}  // namespace
