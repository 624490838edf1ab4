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

namespace {

namespace fs = std::filesystem;

using JsonObject = std::map<std::string, std::string>;

// Reads one flat JSON object of string and integer values.
bool ParseJsonLine(const std::string& line, JsonObject* out) {
  size_t i = 0;
  auto skip = [&] {
    while (i < line.size() && line[i] == ' ')
      ++i;
  };
  auto string = [&](std::string* text) {
    if (i >= line.size() || line[i] != '"')
      return false;
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\') {
        if (++i >= line.size())
          return false;
        char c = line[i];
        if (c == 'u') {
          if (i + 4 >= line.size())
            return false;
          unsigned value = std::stoul(line.substr(i + 1, 4), nullptr, 16);
          if (value >= 0x80)
            return false;  // the tool writes only control characters this way
          text->push_back(static_cast<char>(value));
          i += 4;
        } else {
          text->push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c);
        }
      } else {
        text->push_back(line[i]);
      }
    }
    if (i >= line.size())
      return false;
    ++i;
    return true;
  };
  skip();
  if (i >= line.size() || line[i++] != '{')
    return false;
  for (;;) {
    skip();
    std::string key;
    std::string value;
    if (!string(&key))
      return false;
    skip();
    if (i >= line.size() || line[i++] != ':')
      return false;
    skip();
    if (i < line.size() && line[i] == '"') {
      if (!string(&value))
        return false;
    } else {
      while (i < line.size() && (isdigit(static_cast<unsigned char>(line[i])) || line[i] == '-'))
        value.push_back(line[i++]);
      if (value.empty())
        return false;
    }
    (*out)[key] = value;
    skip();
    if (i < line.size() && line[i] == ',') {
      ++i;
      continue;
    }
    return i < line.size() && line[i] == '}';
  }
}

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
  // A name that is taken already: the file is written under a numbered name.
  { std::ofstream(restored / "tiny.txt") << "keep me"; }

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
    const std::string bytes = ReadAll(work_ / "originals" / relative);
    sawEmpty |= bytes.empty();
    EXPECT_TRUE(fs::is_regular_file(restored / line["written"]));
    EXPECT_TRUE(ReadAll(restored / line["written"]) == bytes);
  }
  EXPECT_TRUE(sawEmpty) << "the image holds no deleted empty file";
  EXPECT_TRUE(written.count("tiny (1).txt"));
  EXPECT_EQ(ReadAll(restored / "tiny.txt"), "keep me");
  EXPECT_EQ(written.size() + 1, static_cast<size_t>(std::distance(
                                    fs::directory_iterator(restored), fs::directory_iterator())));
}

}  // namespace
