#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "base/strings/utf_string_conversions.h"
#include "common/byte_buffer.h"
#include "model/ContentCipher.h"
#include "model/FileSystemModelerFactory.h"
#include "model/NtfsFileSystemModeler.h"
#include "model/PartitionerManager.h"
#include "model/RestoreFileCumstomUtil.h"
#include "model/RestoreFileUtil.h"
#include "ntfs_test_support.h"
#include "tests/support/run_program.h"

// End-to-end scans of NTFS images made by mkfs.ntfs and ntfs-3g, checked
// against the files that were deleted and against the Sleuth Kit.
namespace {

const char kScript[] = TOLVANE_SOURCE_DIR "/tests/fixtures/make_ntfs_image.sh";
constexpr int kSkipStatus = 77;

// Makes an image with the fixture script; |kind| is its optional second
// argument; |skip| tells why it cannot be made here.
bool MakeImage(const base::FilePath& dir, const std::string& kind, std::string* skip) {
  std::vector<std::string> argv = {"bash", kScript, dir.value()};
  if (!kind.empty()) argv.push_back(kind);
  int status = test_support::RunProgram(argv, nullptr);
  if (status == kSkipStatus) *skip = "FUSE, mkfs.ntfs or ntfs-3g is not available here";
  return status == 0;
}

std::vector<std::string> ReadLines(const base::FilePath& path) {
  std::vector<std::string> lines;
  std::ifstream in(path.value());
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<uint8_t> ReadBytes(const base::FilePath& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(base::ReadFileToBytes(path, &bytes)) << path.value();
  return bytes;
}

// The volume-relative path of a found file, with '/' between folders.
std::string PathOf(const RecoverFileInfo& info) {
  std::string path = base::UTF16ToUTF8(info.fileFullPath + info.fileName);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::vector<uint8_t> ContentOf(const RecoverFileInfo& info) {
  ByteBuffer data;
  if (!info.GetData(&data)) return {};
  return std::vector<uint8_t>(data.Data(), data.Data() + data.Size());
}

// Sleuth Kit's own listing of the deleted files: path -> MFT record.
std::map<std::string, std::string> SleuthKitDeletedFiles(const base::FilePath& image,
                                                         bool* ran) {
  std::map<std::string, std::string> files;
  std::string out;
  *ran = test_support::RunProgram({"fls", "-r", "-d", "-p", image.value()}, &out) == 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // "-/r * 72-128-2:\td1/d2/d3/nested.txt"
    size_t tab = line.find('\t');
    if (tab == std::string::npos || line.find("/r * ") == std::string::npos) continue;
    std::string path = line.substr(tab + 1);
    if (path.rfind("$OrphanFiles", 0) == 0) continue;
    std::string meta = line.substr(line.find("* ") + 2);
    files[path] = meta.substr(0, meta.find('-'));
  }
  return files;
}

// Scans of the image the fixture script makes (the mixed one).
class NtfsImageTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { MakeSuiteImage(""); }
  static void MakeSuiteImage(const std::string& kind) {
    made_ = false;
    skip_.clear();
    dir_ = new base::ScopedTempDir();
    if (!dir_->CreateUniqueTempDir()) return;
    made_ = MakeImage(dir_->GetPath(), kind, &skip_);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_TRUE(made_) << "the fixture script failed";
    ASSERT_TRUE(work_.CreateUniqueTempDir());
    ContentCipher::Get()->LoadOrCreateKeyFile(work_.GetPath());
    ASSERT_TRUE(RestoreFileUtil::GetInstance()->InitIn(work_.GetPath(),
                                                       [] { return uint64_t{5}; }));
  }

  static base::FilePath Fixture(std::string_view name) {
    return dir_->GetPath().Append(name);
  }

  // Scans the image as volume D: and returns the found files by path.
  std::map<std::string, std::unique_ptr<RecoverFileInfo>> ScanImage() {
    std::map<std::string, std::unique_ptr<RecoverFileInfo>> found;
    const base::FilePath image = Fixture("ntfs.img");
    int64_t size = 0;
    EXPECT_TRUE(base::GetFileSize(image, &size));
    EXPECT_TRUE(UseImageAsVolumeD(work_.GetPath(), image, static_cast<uint64_t>(size)));
    PartitionerInfo volume;
    volume.SetName(u"D:");
    volume.SetRootPath(u"");  // records are read before the controller completes them
    volume.SetFileSystemType(kFileSystemNtfs);
    std::unique_ptr<AbstractFileSystemModeler> reader(CreateFileSystemModeler(&volume));
    EXPECT_TRUE(reader);
    if (!reader) return found;
    std::atomic<uint32_t> stop{0};
    double last = -1;
    reader->Scan(&volume, &stop, nullptr,
                 [&found](RecoverFileInfo& info) {
                   std::unique_ptr<RecoverFileInfo> owned(&info);
                   std::string path = PathOf(info);
                   EXPECT_EQ(0u, found.count(path)) << "reported twice: " << path;
                   found[path] = std::move(owned);
                 },
                 [&last](double percent, int) { last = percent; });
    reader->Close();
    EXPECT_EQ(100.0, last);
    return found;
  }

  // Every deleted file is found under its path, with its content, and no
  // live file is.
  void ExpectEveryDeletedFileFound() {
    auto found = ScanImage();
    const std::vector<std::string> deleted = ReadLines(Fixture("deleted.txt"));
    ASSERT_GE(deleted.size(), 10u);
    for (const std::string& path : deleted) {
      SCOPED_TRACE(path);
      auto it = found.find(path);
      ASSERT_NE(found.end(), it) << "not found";
      const RecoverFileInfo& info = *it->second;
      const std::vector<uint8_t> original = ReadBytes(Fixture("originals").Append(path));
      EXPECT_EQ(static_cast<int64_t>(original.size()), info.dataSize);
      EXPECT_TRUE(ContentOf(info) == original) << "content differs";
      // The folder chain matches the path, root first.
      std::string chain;
      for (const PathChainEntry& e : info.pathChain) chain += base::UTF16ToUTF8(e.dirName) + "/";
      EXPECT_EQ(path.substr(0, path.rfind('/') + 1), chain);
      EXPECT_EQ(info.pathChain.empty() ? u"" : info.pathChain.back().dirName, info.parentName);
    }
    for (const std::string& live : ReadLines(Fixture("live.txt")))
      EXPECT_EQ(0u, found.count(live)) << "live file reported: " << live;
    EXPECT_EQ(deleted.size(), found.size());
  }

  // The same deleted files as the Sleuth Kit, and with |contents| the same
  // contents (one run of its icat per file).
  void ExpectAgreementWithTheSleuthKit(bool contents) {
    bool ran = false;
    const auto reference = SleuthKitDeletedFiles(Fixture("ntfs.img"), &ran);
    if (!ran) GTEST_SKIP() << "the Sleuth Kit (fls) is not available";
    ASSERT_FALSE(reference.empty());
    auto found = ScanImage();
    std::vector<std::string> ours, theirs;
    for (const auto& [path, info] : found) ours.push_back(path);
    for (const auto& [path, record] : reference) theirs.push_back(path);
    EXPECT_EQ(theirs, ours);
    if (!contents) return;
    for (const auto& [path, record] : reference) {
      SCOPED_TRACE(path);
      auto it = found.find(path);
      if (it == found.end()) continue;
      std::string content;
      ASSERT_EQ(0, test_support::RunProgram({"icat", Fixture("ntfs.img").value(), record},
                                            &content));
      EXPECT_TRUE(ContentOf(*it->second) ==
                  std::vector<uint8_t>(content.begin(), content.end()));
    }
  }

  // Shared by the suites, which run one after the other.
  static base::ScopedTempDir* dir_;
  static bool made_;
  static std::string skip_;

  base::ShadowingAtExitManager exitManager_;
  base::ScopedTempDir work_;
};

base::ScopedTempDir* NtfsImageTest::dir_ = nullptr;
bool NtfsImageTest::made_ = false;
std::string NtfsImageTest::skip_;

TEST_F(NtfsImageTest, ReportsEveryDeletedFileWithItsPathAndContent) {
  ExpectEveryDeletedFileFound();
}

TEST_F(NtfsImageTest, AgreesWithTheSleuthKit) { ExpectAgreementWithTheSleuthKit(true); }

// A folder of 2,400 files: its name lies in an extension record named by an
// attribute list that is kept outside the folder's record.
class NtfsLargeFolderImageTest : public NtfsImageTest {
 protected:
  static void SetUpTestSuite() { MakeSuiteImage("folder"); }
};

// The image is what the tests below need: the folder's attribute list lies
// outside its record and names another record for its $FILE_NAME.
TEST_F(NtfsLargeFolderImageTest, FolderNameLiesInAnExtensionRecord) {
  std::string listing, details;
  if (test_support::RunProgram({"fls", Fixture("ntfs.img").value()}, &listing) != 0)
    GTEST_SKIP() << "the Sleuth Kit (fls) is not available";
  // "d/d 64-144-2:\tbig folder"
  std::istringstream lines(listing);
  std::string record;
  for (std::string line; std::getline(lines, line);)
    if (line.size() > 11 && line.compare(line.size() - 11, 11, "\tbig folder") == 0)
      record = line.substr(4, line.find('-', 4) - 4);
  ASSERT_FALSE(record.empty()) << listing;
  ASSERT_EQ(0, test_support::RunProgram({"istat", Fixture("ntfs.img").value(), record},
                                        &details));
  EXPECT_NE(std::string::npos, details.find("$ATTRIBUTE_LIST (32-")) << details;
  EXPECT_NE(std::string::npos,
            details.substr(details.find("$ATTRIBUTE_LIST (32-")).find("Non-Resident"));
  std::istringstream entries(details);
  std::string nameHolder;
  for (std::string line; std::getline(entries, line);)
    if (line.rfind("Type: 48-", 0) == 0 && line.find("MFT Entry: ") != std::string::npos)
      nameHolder = line.substr(line.find("MFT Entry: ") + 11);
  nameHolder = nameHolder.substr(0, nameHolder.find_first_not_of("0123456789"));
  EXPECT_FALSE(nameHolder.empty()) << details;
  EXPECT_NE(record, nameHolder);
}

TEST_F(NtfsLargeFolderImageTest, ReportsEveryDeletedFileUnderItsFolder) {
  ExpectEveryDeletedFileFound();
}

// The contents are those of the originals (above).
TEST_F(NtfsLargeFolderImageTest, AgreesWithTheSleuthKit) {
  ExpectAgreementWithTheSleuthKit(false);
}

// A 1 GiB deleted file is read, encrypted and stored piece by piece: the
// scan runs in a child process whose peak memory is measured.
TEST(NtfsLargeImageTest, LargeDeletedFileScansInBoundedMemory) {
  base::ShadowingAtExitManager exitManager;
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  std::string skip;
  const bool made = MakeImage(dir.GetPath(), "1024", &skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  ASSERT_TRUE(made);
  const base::FilePath image = dir.GetPath().Append(std::string_view("ntfs.img"));
  const base::FilePath original =
      dir.GetPath().Append(std::string_view("originals/large/huge.bin"));
  int64_t imageSize = 0;
  ASSERT_TRUE(base::GetFileSize(image, &imageSize));
  ASSERT_TRUE(UseImageAsVolumeD(dir.GetPath(), image, static_cast<uint64_t>(imageSize)));
  ContentCipher::Get()->LoadOrCreateKeyFile(dir.GetPath());
  ASSERT_TRUE(ContentCipher::Get()->HasKey());

  struct Result {
    int64_t files, dataSize, zipedDataSize;
    int64_t fileIndex;
    uint64_t recordId;
    FileRecoverUtilBase::ScanId scanId;  // of the scan's cache
    bool named;  // the file found is large\huge.bin
  } result = {};
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    Result r = {};
    RestoreFileUtil* cache = RestoreFileUtil::GetInstance();
    PartitionerInfo volume;
    volume.SetName(u"D:");
    volume.SetRootPath(u"");  // records are read before the controller completes them
    volume.SetFileSystemType(kFileSystemNtfs);
    AbstractFileSystemModeler* reader =
        cache->InitIn(dir.GetPath(), [] { return uint64_t{98}; })
            ? CreateFileSystemModeler(&volume)
            : nullptr;
    if (reader) {
      std::atomic<uint32_t> stop{0};
      reader->Scan(&volume, &stop, nullptr,
                   [&r](RecoverFileInfo& info) {
                     ++r.files;
                     r.dataSize = info.dataSize;
                     r.zipedDataSize = info.zipedDataSize;
                     r.fileIndex = info.fileIndex;
                     r.recordId = info.recordId;
                     r.named = info.fileName == u"huge.bin" && info.fileFullPath == u"large\\";
                     delete &info;
                   },
                   nullptr);
    }
    cache->GetScanId(&r.scanId);
    ssize_t written = write(fds[1], &r, sizeof(r));
    _exit(written == sizeof(r) ? 0 : 1);
  }
  close(fds[1]);
  ASSERT_EQ(static_cast<ssize_t>(sizeof(result)), read(fds[0], &result, sizeof(result)));
  close(fds[0]);
  int status = 0;
  struct rusage usage = {};
  ASSERT_EQ(child, wait4(child, &status, 0, &usage));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const int64_t kSize = int64_t{1} << 30;
  ASSERT_EQ(1, result.files);
  EXPECT_EQ(kSize, result.dataSize);
  EXPECT_EQ(kSize, result.zipedDataSize);
  ASSERT_NE(RecoverFileInfo::kNoFileIndex, result.fileIndex);
  // ru_maxrss is in KiB.
  RecordProperty("scan_peak_kib", static_cast<int>(usage.ru_maxrss));
  EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "peak memory of the scan";

  // The stored bytes decrypt to the original.
  RestoreFileCumstomUtil::GetInstance()->SetFilePath(dir.GetPath(),
                                                     RestoreFileUtil::MakeCacheFileName(98));
  RestoreFileCumstomUtil::GetInstance()->SetScanId(&result.scanId);
  RecoverFileInfo info;
  ASSERT_TRUE(result.named);
  info.dataSource = 1;
  info.fileName = u"huge.bin";  // its content is that file's only
  info.fileFullPath = u"large\\";
  info.dataSize = result.dataSize;
  info.zipedDataSize = result.zipedDataSize;
  info.fileIndex = result.fileIndex;
  info.recordId = result.recordId;
  std::vector<uint8_t> expected = ReadBytes(original);
  ByteBuffer data;
  ASSERT_TRUE(info.GetData(&data));
  ASSERT_EQ(expected.size(), data.Size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), data.Data()));
}

}  // namespace
