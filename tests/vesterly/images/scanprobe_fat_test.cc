// End to end: FAT12, FAT16, FAT32 and exFAT images with deleted files, made
// by the real tools, scanned and restored by scanprobe through a simulated
// machine, checked against the originals and against the Sleuth Kit.
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/files/scoped_temp_dir.h"
#include "gtest/gtest.h"
#include "tests/support/file_digest.h"
#include "tests/support/json_object.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_environment.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSkipStatus = 77;

using test_support::Lines;
using test_support::ReadAll;

// SHA-256 as scanprobe prints it: empty for no content.
std::string Sha256(const std::string& bytes) {
  return bytes.empty() ? std::string() : test_support::Sha256(bytes);
}

std::vector<std::string> Split(const std::string& path, char separator) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == separator) {
      parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// A name that mtools keeps as an 8.3 entry alone, without long-name pieces.
bool IsShortName(const std::string& name) {
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  auto oneCase = [](const std::string& s) {
    bool lower = false, upper = false;
    for (unsigned char c : s) {
      if (c >= 0x80 || c == ' ' || c == '.') return false;
      lower |= islower(c) != 0;
      upper |= isupper(c) != 0;
    }
    return !(lower && upper);
  };
  return !base.empty() && base.size() <= 8 && ext.size() <= 3 && oneCase(base) && oneCase(ext);
}

struct Param {
  const char* type;
  bool fat;  // FAT: 8.3 names are upper case and a deleted one loses its first letter
  int sectorsPerCluster = 1;
};
void PrintTo(const Param& param, std::ostream* os) {
  *os << param.type << " with " << param.sectorsPerCluster << " sectors per cluster";
}

class ScanProbeFatTest : public testing::TestWithParam<Param> {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.CreateUniqueTempDir()); }

  fs::path Work() const { return fs::path(temp_.GetPath().value()); }

  // Where an 8.3 name's first letter stands, and how it is shown.
  enum class Source { kOriginal, kReported, kSleuthKit };

  // A path compared without what 8.3 names lose: the first letter of a
  // deleted one, as '?'. We mark it with '~', the Sleuth Kit with '_'; both
  // show the case the entry records; |deleted| tells which parts of an
  // original path were.
  std::string Key(const std::string& path, Source source,
                  const std::vector<bool>& deleted = {}) const {
    std::vector<std::string> parts = Split(path, '/');
    std::string key;
    for (size_t i = 0; i < parts.size(); ++i) {
      std::string part = parts[i];
      if (GetParam().fat && !part.empty()) {
        if (source == Source::kReported) {
          if (part[0] == '~') part[0] = '?';
        } else if (IsShortName(part)) {
          if (source == Source::kSleuthKit ? part[0] == '_' : bool(deleted[i])) part[0] = '?';
        }
      }
      key += (i ? "/" : "") + part;
    }
    return key;
  }

  // Keeps the image, its originals and what the probe printed beside the
  // shots, for a failure that a fixture's random content makes.
  void KeepFailedImage(const fs::path& work, const std::string& output) const {
    const fs::path kept = fs::path(TOLVANE_SHOTS_DIR).parent_path() / "failed_images" /
                          (std::string(GetParam().type) + "-" + std::to_string(GetParam().sectorsPerCluster) +
                           "-" + std::to_string(getpid()));
    std::error_code error;
    fs::create_directories(kept, error);
    fs::copy(work / "fat.img", kept / "fat.img", error);
    fs::copy(work / "originals", kept / "originals", fs::copy_options::recursive, error);
    fs::copy(work / "deleted.txt", kept / "deleted.txt", error);
    std::ofstream(kept / "scanprobe.txt") << output;
    std::cerr << "image kept in " << kept << "\n";
  }

  base::ScopedTempDir temp_;
};

struct Found {
  std::string name;
  std::string parent;
  int64_t size = 0;
  std::string sha256;
};

TEST_P(ScanProbeFatTest, FindsAndRestoresEveryDeletedFile) {
  // "fusefat16": FAT16 written through the FUSE FAT driver.
  std::string type = GetParam().type;
  const bool fusefat = type.rfind("fusefat", 0) == 0;
  const std::string script = std::string(TOLVANE_SOURCE_DIR) + "/tests/fixtures/" +
                             (fusefat ? "make_fusefat_image.sh" : "make_fat_image.sh");
  if (fusefat) type = type.substr(7);
  const fs::path work = Work();
  int made = test_support::RunProgram({"bash", script, work.string(), type,
                                       std::to_string(GetParam().sectorsPerCluster)},
                                      nullptr,
                                      test_support::StandardError::kDiscard);
  if (made == kSkipStatus)
    GTEST_SKIP() << "the tools for this file system cannot run here (a tool, root or FUSE is missing)";
  ASSERT_EQ(0, made);

  const fs::path image = work / "fat.img";
  {
    std::ofstream machine(work / "machine.ini");
    machine << "[machine]\n[drive 0]\nimage = fat.img\n[volume D]\nextent = 0 0 "
            << fs::file_size(image) << "\n";
  }
  const fs::path probe = fs::read_symlink("/proc/self/exe").parent_path() / "scanprobe";
  ASSERT_TRUE(fs::exists(probe)) << probe;
  const fs::path restored = work / "restored";
  fs::create_directories(restored);

  std::string output;
  {
    test_support::ScopedUnsetEnvironment environment({"VESTERLY_MACHINE"});
    setenv("VESTERLY_MACHINE", (work / "machine.ini").c_str(), 1);
    ASSERT_EQ(0, test_support::RunProgram({probe.string(), "--volume", "D:", "--restore",
                                           restored.string()},
                                          &output));
  }

  // What the scan reported, by key; restore results by name.
  std::map<std::string, Found> found;
  std::map<std::string, int> results;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    test_support::JsonObject object;
    ASSERT_TRUE(test_support::ParseJsonLine(line, &object)) << line;
    if (object.count("restored")) {
      results[object["restored"]] = std::stoi(object["result"]);
      continue;
    }
    std::string path = object["path"];
    ASSERT_EQ(0u, path.rfind("D:\\", 0)) << line;
    path = path.substr(3) + object["name"];
    for (char& c : path)
      if (c == '\\') c = '/';
    const std::string key = Key(path, Source::kReported);
    EXPECT_EQ(0u, found.count(key)) << "reported twice: " << path;
    found[key] = {object["name"], object["parent"], std::stoll(object["size"]), object["sha256"]};
  }

  // Every folder is reported; "gone" was deleted with what it held.
  size_t expected = 0;
  auto deletedParts = [](const std::string& path, bool leafDeleted) {
    std::vector<std::string> parts = Split(path, '/');
    std::vector<bool> deleted(parts.size(), false);
    for (size_t i = 0; i < parts.size(); ++i)
      deleted[i] = (i + 1 == parts.size() && leafDeleted) || (i == 0 && parts[0] == "gone");
    return deleted;
  };
  std::vector<std::string> folders = Lines(work / "dirs.txt");
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    auto it = found.find(Key(folder, Source::kOriginal, deletedParts(folder, folder == "gone")));
    ASSERT_NE(found.end(), it) << "folder not reported";
    EXPECT_EQ(0, it->second.size);
    ++expected;
  }

  // Every deleted file, empty ones too: in its folder, with its size and
  // content, restored byte for byte.
  const std::vector<std::string> deleted = Lines(work / "deleted.txt");
  ASSERT_GE(deleted.size(), 10u);
  for (const std::string& relative : deleted) {
    SCOPED_TRACE(relative);
    auto it = found.find(Key(relative, Source::kOriginal, deletedParts(relative, true)));
    if (it == found.end()) KeepFailedImage(work, output);
    ASSERT_NE(found.end(), it) << "deleted file not found";
    ++expected;
    const std::string bytes = ReadAll(work / "originals" / relative);
    EXPECT_EQ(static_cast<int64_t>(bytes.size()), it->second.size);
    EXPECT_EQ(Sha256(bytes), it->second.sha256);
    std::vector<std::string> parts = Split(it->first, '/');
    EXPECT_EQ(parts.size() > 1, !it->second.parent.empty());
    ASSERT_EQ(1u, results.count(it->second.name));
    EXPECT_EQ(0, results[it->second.name]);
    EXPECT_TRUE(ReadAll(restored / it->second.name) == bytes) << "restored content differs";
  }
  // Nothing else: no live file is reported.
  EXPECT_EQ(expected, found.size());

  // The Sleuth Kit sees the same deleted files with the same content.
  std::string listing;
  if (test_support::RunProgram({"fls", "-r", "-d", "-p", image.string()}, &listing) != 0)
    GTEST_SKIP() << "the Sleuth Kit (fls) is not available";
  // Found files by content; the originals' contents (random, so each its
  // own) tell the fixture's files among the Sleuth Kit's orphans.
  std::map<std::string, std::string> foundByContent;
  for (const auto& [key, file] : found) foundByContent[file.sha256] = key;
  std::set<std::string> originalContents;
  for (const std::string& relative : deleted) {
    const std::string bytes = ReadAll(work / "originals" / relative);
    if (!bytes.empty()) originalContents.insert(Sha256(bytes));
  }
  std::set<std::string> compared;  // found files the Sleuth Kit agrees on
  std::istringstream entries(listing);
  for (std::string line; std::getline(entries, line);) {
    // "r/r * 725:\t_one/_nner.txt"
    size_t tab = line.find('\t');
    if (tab == std::string::npos || line.find(" * ") == std::string::npos) continue;
    const std::string path = line.substr(tab + 1);
    SCOPED_TRACE(line);
    std::string meta = line.substr(line.find(" * ") + 3);
    meta = meta.substr(0, meta.find(':'));
    if (path.rfind("$OrphanFiles", 0) == 0) {
      // The Sleuth Kit reads a deleted folder's first cluster only: the
      // entries of the others have no folder there. It also takes entries
      // from file data left in free clusters: an orphan is one of the
      // fixture's files when its content is.
      if (line[2] != 'r') continue;
      std::string content;
      if (test_support::RunProgram({"icat", image.string(), meta}, &content) != 0) continue;
      if (!originalContents.count(Sha256(content))) continue;
      auto it = foundByContent.find(Sha256(content));
      ASSERT_NE(foundByContent.end(), it) << "orphan's content not found";
      compared.insert(it->second);
      continue;
    }
    auto it = found.find(Key(path, Source::kSleuthKit));
    ASSERT_NE(found.end(), it) << "deleted entry not reported";
    if (line.rfind("r/r", 0) != 0) continue;
    std::string content;
    ASSERT_EQ(0, test_support::RunProgram({"icat", image.string(), meta}, &content));
    EXPECT_EQ(Sha256(content), it->second.sha256);
    compared.insert(it->first);
  }
  // The Sleuth Kit lists some files of the FUSE driver's folders as orphans
  // with other content: there it is held only to the files it lists.
  if (!fusefat) {
    EXPECT_EQ(deleted.size(), compared.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Images, ScanProbeFatTest,
                         testing::Values(Param{"12", true}, Param{"16", true},
                                         Param{"32", true}, Param{"exfat", false},
                                         Param{"16", true, 4}, Param{"16", true, 8},
                                         Param{"32", true, 8}, Param{"fusefat16", true},
                                         Param{"fusefat32", true}),
                         [](const testing::TestParamInfo<Param>& info) {
                           std::string name = std::string(info.param.type);
                           if (name.rfind("fusefat", 0) == 0)
                             name = "Fusefat" + name.substr(7);
                           else
                             name = (info.param.fat ? "Fat" : "") + name;
                           if (info.param.sectorsPerCluster > 1)
                             name += "Spc" + std::to_string(info.param.sectorsPerCluster);
                           return name;
                         });

}  // namespace
