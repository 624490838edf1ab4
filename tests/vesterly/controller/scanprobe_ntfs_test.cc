// End to end: a real NTFS image with deleted files, scanned and restored by
// scanprobe through a simulated machine.
#include <sys/wait.h>
#include <unistd.h>

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/sha.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/support/json_object.h"

namespace {

namespace fs = std::filesystem;

using test_support::JsonObject;
using test_support::ParseJsonLine;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Sha256(const std::string& bytes) {
  std::string hex;
  CryptoPP::SHA256 hash;
  CryptoPP::StringSource source(
      bytes, true,
      new CryptoPP::HashFilter(hash, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), false)));
  return hex;
}

std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty())
      lines.push_back(line);
  }
  return lines;
}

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

class ScanProbeNtfsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() / ("scanprobe_ntfs_" + std::to_string(getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(work_); }

  // Runs |command| and collects its standard output; -1 when it did not end
  // normally.
  static int Run(const std::string& command, std::string* output) {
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

  fs::path work_;
};

TEST_F(ScanProbeNtfsTest, FindsAndRestoresEveryDeletedFile) {
  const fs::path script = fs::path(TOLVANE_SOURCE_DIR) / "tests/fixtures/make_ntfs_image.sh";
  std::string ignored;
  int made = Run("bash '" + script.string() + "' '" + work_.string() + "' 2>&1", &ignored);
  if (made == 77)
    GTEST_SKIP() << "FUSE or the NTFS tools are not available: " << ignored;
  ASSERT_EQ(made, 0) << ignored;

  const fs::path image = work_ / "ntfs.img";
  {
    std::ofstream machine(work_ / "machine.ini");
    machine << "[machine]\n[drive 0]\nimage = ntfs.img\n[volume D]\nextent = 0 0 "
            << fs::file_size(image) << "\n";
  }
  const fs::path probe = ProgramFolder() / "scanprobe";
  ASSERT_TRUE(fs::exists(probe)) << probe;
  const fs::path restored = work_ / "restored";
  fs::create_directories(restored);

  std::string output;
  ASSERT_EQ(Run("VESTERLY_MACHINE='" + (work_ / "machine.ini").string() + "' '" +
                    probe.string() + "' --volume D: --restore '" + restored.string() + "'",
                &output),
            0);

  // Every deleted file, keyed by folder and name.
  std::map<std::string, std::string> expected;  // key -> original path
  for (const std::string& relative : Lines(work_ / "deleted.txt")) {
    std::string name = fs::path(relative).filename().string();
    expected[VolumeFolder(relative) + name] = relative;
  }
  ASSERT_FALSE(expected.empty());

  std::set<std::string> found;
  std::map<std::string, int> results;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    JsonObject object;
    ASSERT_TRUE(ParseJsonLine(line, &object)) << line;
    if (object.count("restored")) {
      results[object["restored"]] = std::stoi(object["result"]);
      continue;
    }
    const std::string key = object["path"] + object["name"];
    SCOPED_TRACE(key);
    ASSERT_TRUE(expected.count(key)) << "not a deleted file: " << line;
    EXPECT_TRUE(found.insert(key).second) << "reported twice";
    const fs::path original = work_ / "originals" / expected[key];
    const std::string bytes = ReadAll(original);
    EXPECT_EQ(std::stoll(object["size"]), static_cast<long long>(bytes.size()));
    EXPECT_EQ(object["sha256"], bytes.empty() ? std::string() : Sha256(bytes));
    const fs::path parent = fs::path(expected[key]).parent_path();
    EXPECT_EQ(object["parent"], parent.empty() ? std::string() : parent.filename().string());
  }
  for (const auto& [key, relative] : expected)
    EXPECT_TRUE(found.count(key)) << "deleted file not found: " << relative;
  for (const std::string& live : Lines(work_ / "live.txt")) {
    std::string key = VolumeFolder(live) + fs::path(live).filename().string();
    EXPECT_FALSE(found.count(key)) << "live file reported: " << live;
  }

  // Restored files equal the deleted originals; empty files have nothing to restore.
  for (const auto& [key, relative] : expected) {
    const std::string name = fs::path(relative).filename().string();
    const std::string bytes = ReadAll(work_ / "originals" / relative);
    SCOPED_TRACE(relative);
    if (bytes.empty()) {
      EXPECT_FALSE(results.count(name));
      continue;
    }
    ASSERT_TRUE(results.count(name));
    EXPECT_EQ(results[name], 0);
    EXPECT_TRUE(ReadAll(restored / name) == bytes);
  }
}

}  // namespace
