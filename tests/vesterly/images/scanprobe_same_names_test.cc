// End to end: three deleted files of one short name in three folders of a
// FAT32 volume, scanned and exported by scanprobe. A result file edited to
// give one of them another's content (its place and record, its folder, or
// its place with the sizes) is refused at restore with its reason; no file is
// ever written with another's bytes.
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/files/file_path.h"
#include "base/files/scoped_temp_dir.h"
#include "common/DatLibContent.h"
#include "common/DatLibEncodeFileParam.h"
#include "common/DatLibFile.h"
#include "gtest/gtest.h"
#include "model/ContentError.h"
#include "tests/support/file_digest.h"
#include "tests/support/json_object.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/text_count.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>(seed * 37 + i * 11 + i / 251);
  return s;
}

bool Mtools(const std::vector<std::string>& command) {
  std::vector<std::string> argv = {"env", "MTOOLS_SKIP_CHECK=1"};
  argv.insert(argv.end(), command.begin(), command.end());
  return test_support::RunProgram(argv, nullptr, test_support::StandardError::kDiscard) == 0;
}

// The text of the element |name| in |item|, and where it stands.
std::pair<size_t, std::string> Field(const std::string& item, const std::string& name) {
  const std::string open = "<" + name + ">";
  const size_t at = item.find(open);
  if (at == std::string::npos)
    return {std::string::npos, ""};
  const size_t from = at + open.size();
  return {from, item.substr(from, item.find("</" + name + ">", from) - from)};
}

// A result file's XML cut into its "RecordItem" elements and what lies
// between them, so that fields can be exchanged between items.
class ResultXml {
 public:
  explicit ResultXml(const std::string& xml) {
    size_t at = 0;
    for (;;) {
      const size_t begin = xml.find("<RecordItem>", at);
      if (begin == std::string::npos)
        break;
      const size_t end = xml.find("</RecordItem>", begin) + std::strlen("</RecordItem>");
      parts_.push_back(xml.substr(at, begin - at));
      items_.push_back(parts_.size());
      parts_.push_back(xml.substr(begin, end - begin));
      at = end;
    }
    parts_.push_back(xml.substr(at));
  }

  // The item of the file in |folder|; -1 when there is none.
  int ItemIn(const std::string& folder) const {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (Field(parts_[items_[i]], "fileFullPath").second == folder)
        return static_cast<int>(i);
    }
    return -1;
  }

  void Exchange(int a, int b, const std::vector<std::string>& fields) {
    std::string& first = parts_[items_[a]];
    std::string& second = parts_[items_[b]];
    for (const std::string& name : fields) {
      const auto [atFirst, textFirst] = Field(first, name);
      const auto [atSecond, textSecond] = Field(second, name);
      ASSERT_NE(std::string::npos, atFirst) << name;
      ASSERT_NE(std::string::npos, atSecond) << name;
      first.replace(atFirst, textFirst.size(), textSecond);
      second.replace(atSecond, textSecond.size(), textFirst);
    }
  }

  std::string Text() const {
    std::string text;
    for (const std::string& part : parts_)
      text += part;
    return text;
  }

 private:
  std::vector<std::string> parts_;
  std::vector<size_t> items_;  // which parts are items
};

struct Probe {
  int status = -1;
  std::string output;
  std::map<std::string, std::string> hashes;  // listed file's folder -> its content's SHA-256
  std::multiset<std::string> written;         // contents of the restored files
};

Probe RunProbe(const fs::path& work, const std::vector<std::string>& arguments,
               const fs::path& restored = fs::path()) {
  const fs::path probe = fs::read_symlink("/proc/self/exe").parent_path() / "scanprobe";
  std::vector<std::string> argv = {probe.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  if (!restored.empty()) {
    fs::create_directories(restored);
    argv.insert(argv.end(), {"--restore", restored.string()});
  }
  test_support::ScopedSetEnvironment machine("VESTERLY_MACHINE", (work / "machine.ini").string());
  Probe run;
  run.status = test_support::RunProgramWithDeadline(argv, &run.output,
                                                    test_support::StandardError::kToOutput, 120);
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    test_support::JsonObject object;
    if (test_support::ParseJsonLine(line, &object) && object.count("path") &&
        object["name"].find("EPORT.TXT") != std::string::npos)
      run.hashes[object["path"]] = object["sha256"];
  }
  if (!restored.empty()) {
    for (const auto& entry : fs::directory_iterator(restored))
      run.written.insert(test_support::ReadAll(entry.path()));
  }
  return run;
}

using test_support::CountOf;

TEST(ScanProbeSameNamesTest, AContentIsRestoredOnlyForTheFileInItsOwnFolder) {
  base::ScopedTempDir temp;
  ASSERT_TRUE(temp.CreateUniqueTempDir());
  const fs::path work(temp.GetPath().value());
  const fs::path image = work / "fat32.img";
  if (test_support::RunProgram({"mkfs.fat", "-C", "-F", "32", "-S", "512", image.string(), "65536"},
                               nullptr, test_support::StandardError::kDiscard) != 0)
    GTEST_SKIP() << "mkfs.fat is not available";
  // One short name in three folders; A's and B's of one length.
  const std::map<std::string, std::string> contents = {
      {"A", Bytes(3000, 1)}, {"B", Bytes(3000, 2)}, {"C", Bytes(5000, 3)}};
  const fs::path scratch = work / "report.txt";
  for (const auto& [folder, content] : contents) {
    std::ofstream(scratch, std::ios::binary | std::ios::trunc) << content;
    ASSERT_TRUE(Mtools({"mmd", "-i", image.string(), "::/" + folder}));
    ASSERT_TRUE(
        Mtools({"mcopy", "-i", image.string(), scratch.string(), "::/" + folder + "/REPORT.TXT"}));
  }
  for (const auto& [folder, content] : contents)
    ASSERT_TRUE(Mtools({"mdel", "-i", image.string(), "::/" + folder + "/REPORT.TXT"}));
  {
    std::ofstream machine(work / "machine.ini");
    machine << "[machine]\n[drive 0]\nimage = fat32.img\n[volume D]\nextent = 0 0 "
            << fs::file_size(image) << "\n";
  }

  // The key and the scan cache in a user's folders of the test's own.
  test_support::ScopedUnsetEnvironment environment(
      {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "PKEXEC_UID", "SUDO_UID"});
  test_support::ScopedSetEnvironment home("HOME", (work / "home").string());
  const fs::path exported = work / "scan.KZT";
  const Probe scan = RunProbe(work, {"--volume", "D:", "--export", exported.string()});
  ASSERT_EQ(0, scan.status) << scan.output;
  std::map<std::string, std::string> hashOf;  // folder path -> SHA-256 of its file
  for (const auto& [folder, content] : contents) {
    const std::string path = "D:\\" + folder + "\\";
    hashOf[path] = test_support::Sha256(content);
    ASSERT_EQ(hashOf[path], scan.hashes.count(path) ? scan.hashes.at(path) : "") << scan.output;
  }
  DatLibContent decoded;
  ASSERT_TRUE(DatLibDecodeFile(base::FilePath(exported.string()), &decoded));
  const std::string xml(decoded.payload(), decoded.length());

  const std::vector<std::string> placeAndRecord = {"fileIndex", "recordId"};
  const std::vector<std::string> withSizes = {"fileIndex", "recordId", "dataSize",
                                              "allocatedSize", "zipedDataSize"};
  struct Case {
    const char* what;
    const char* first;
    const char* second;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"as exported", "A", "A", {}},
      {"A's and B's places and records exchanged", "A", "B", placeAndRecord},
      {"A's and B's folders exchanged", "A", "B", {"fileFullPath"}},
      {"A's and C's places, records and sizes exchanged", "A", "C", withSizes},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResultXml edited(xml);
    const std::string first = std::string("D:\\") + c.first + "\\";
    const std::string second = std::string("D:\\") + c.second + "\\";
    ASSERT_GE(edited.ItemIn(first), 0) << xml;
    ASSERT_GE(edited.ItemIn(second), 0) << xml;
    edited.Exchange(edited.ItemIn(first), edited.ItemIn(second), c.fields);
    const std::string text = edited.Text();
    DatLibWriteRecord record;
    record.wordB = 1;
    record.wordC = 1;
    record.payload = text.data();
    record.length = static_cast<uint32_t>(text.size());
    record.key = 0x5A;
    const fs::path path = work / ("edited" + std::to_string(n) + ".KZT");
    ASSERT_TRUE(DatLibEncodeFile(base::FilePath(path.string()), record));

    const Probe run = RunProbe(work, {"--import", path.string()},
                               work / ("restored" + std::to_string(n++)));
    const bool edit = !c.fields.empty();
    // Listed: each file with its own content, or without one when edited.
    std::multiset<std::string> expected;
    for (const auto& [folder, content] : contents) {
      const std::string at = "D:\\" + folder + "\\";
      const bool refused = edit && (at == first || at == second);
      ASSERT_EQ(1u, run.hashes.count(at)) << run.output;
      EXPECT_EQ(refused ? "" : hashOf[at], run.hashes.at(at)) << at;
      if (!refused)
        expected.insert(content);
    }
    // Restored: only the untouched files, each with its own bytes; the
    // others refused, each with its reason.
    EXPECT_EQ(expected, run.written);
    EXPECT_EQ(edit ? 1 : 0, run.status) << run.output;
    EXPECT_EQ(edit ? 2u : 0u,
              CountOf(run.output, std::string("\"reason\":\"") +
                                      ContentErrorReason(ContentError::kAltered) + "\""))
        << run.output;
  }
}

}  // namespace
