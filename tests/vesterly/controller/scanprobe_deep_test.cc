// End to end: a FAT volume that held one file of each format the deep scan
// recovers, deleted and formatted over, and files written right after or
// over another, deep-scanned and restored by scanprobe through a simulated
// machine.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "gtest/gtest.h"
#include "tests/support/json_object.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using test_support::JsonObject;
using test_support::ParseJsonLine;

// A file that can't be opened reads as empty text.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ScanProbeDeepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs at the same time apart; a folder left by an earlier process with
    // the same id is removed first.
    work_ = fs::temp_directory_path() / ("scanprobe_deep_" + std::to_string(getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(work_); }

  fs::path work_;
};

TEST_F(ScanProbeDeepTest, RecoversEveryFormatFromAFormattedVolume) {
  const std::string script = std::string(TOLVANE_SOURCE_DIR) + "/tests/fixtures/make_deep_image.sh";
  const int made = test_support::RunProgram({"bash", script, work_.string()}, nullptr);
  // The script exits with 77 when its tools are missing, which skips the test; any other non-zero
  // status fails it.
  if (made == 77) GTEST_SKIP() << "the tools that make the volume are missing";
  ASSERT_EQ(made, 0);

  const fs::path image = work_ / "deep.img";
  {
    // The block closes the stream, so the description is written out before scanprobe reads it.
    std::ofstream machine(work_ / "machine.ini");
    machine << "[machine]\n[drive 0]\nimage = deep.img\n[volume D]\nextent = 0 0 "
            << fs::file_size(image) << "\n";
  }
  const fs::path probe = fs::read_symlink("/proc/self/exe").parent_path() / "scanprobe";
  const fs::path restored = work_ / "restored";
  fs::create_directories(restored);
  setenv("VESTERLY_MACHINE", (work_ / "machine.ini").c_str(), 1);
  std::string output;
  const int status = test_support::RunProgram(
      {probe.string(), "--volume", "D:", "--deep", "--restore", restored.string()}, &output);
  // Unset before the status is asserted, so a failed run can't leave the variable set for later
  // tests.
  unsetenv("VESTERLY_MACHINE");
  ASSERT_EQ(status, 0);

  // The originals by content.
  std::map<std::string, std::string> originals;  // content -> extension
  // Keyed by content, since the scan reports names of its own. Two originals with equal bytes
  // would share a key and fall short of the 38 expected. Each needs an extension, because
  // substr(1), which turns .txt into txt, throws on an empty string.
  for (const auto& entry : fs::directory_iterator(work_ / "originals"))
    originals[ReadAll(entry.path())] = entry.path().extension().string().substr(1);
  // One of each format, and the files written right after or over another.
  ASSERT_EQ(originals.size(), 33u + 5u);

  const std::regex name("f([0-9]+)\\.([a-z0-9]+)");
  std::set<std::string> found;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    JsonObject object;
    ASSERT_TRUE(ParseJsonLine(line, &object)) << line;
    // A line with this key reports a restore and needs only its result checked; the other lines
    // describe found files.
    if (object.count("restored")) {
      EXPECT_EQ(object["result"], "0") << line;
      continue;
    }
    SCOPED_TRACE(line);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(object["name"], m, name));
    EXPECT_EQ(object["path"], "D:\\");
    // The program has ended by now, so the restored file can be read whatever the order of the
    // lines. This relies on it being written under the reported name.
    const std::string content = ReadAll(restored / object["name"]);
    ASSERT_TRUE(originals.count(content)) << "not one of the files on the volume";
    EXPECT_EQ(originals[content], m[2].str());
    EXPECT_EQ(std::stoll(object["size"]), static_cast<long long>(content.size()));
    EXPECT_EQ(object["sha256"].size(), 64u);
    // Content is what counts here, so one file reported under two names fails too.
    EXPECT_TRUE(found.insert(content).second) << "reported twice";
  }
  // The loop above shows that what was reported is an original; this one shows that no original
  // was missed.
  for (const auto& [content, extension] : originals)
    EXPECT_TRUE(found.count(content)) << "not recovered: ." << extension;
}

}  // namespace
