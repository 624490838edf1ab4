/*
 * Runs the SKIN_PACK program on folders built in a temporary directory and checks the zip archives
 * it writes. Put lays down files with chosen times and modes, and Pack runs the program and
 * returns the bytes of the archive. The tests compare those bytes directly or open the archive
 * with libzip.
 */
#include <sys/stat.h>
#include <utime.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files/file_path.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "tests/support/run_program.h"

namespace {

class SkinPackTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.CreateUniqueTempDir()); }

  base::FilePath Path(const char* name) const { return dir_.GetPath().Append(std::string_view(name)); }

  void Put(const char* name, std::string_view data, time_t mtime, mode_t mode) {
    base::FilePath path = Path(name);
    ASSERT_TRUE(base::CreateDirectory(path.DirName()));
    ASSERT_TRUE(base::WriteFile(path, data));
    // The times are set after the write, which would reset them; the chmod that follows leaves the
    // modification time alone.
    struct utimbuf times = {mtime, mtime};
    ASSERT_EQ(0, utime(path.value().c_str(), &times));
    ASSERT_EQ(0, chmod(path.value().c_str(), mode));
  }

  std::string Pack(const char* folder, const char* archive) {
    // EXPECT is used because ASSERT works only in functions that return void. After a failure Pack
    // goes on and returns what it could read.
    EXPECT_EQ(0, test_support::RunProgram({SKIN_PACK, Path(folder).value(), Path(archive).value()},
                                          nullptr));
    std::string bytes;
    EXPECT_TRUE(base::ReadFileToString(Path(archive), &bytes));
    return bytes;
  }

  base::ScopedTempDir dir_;
};

TEST_F(SkinPackTest, SameFilesGiveTheSameBytesWhateverTheirTimesAndModes) {
  Put("skin/b.xml", "<Window/>", 1000000000, 0644);
  Put("skin/a/c.png", "not really a png", 1200000000, 0600);
  Put("skin/a/b.txt", std::string(5000, 'x'), 1300000000, 0755);
  const std::string first = Pack("skin", "first.zip");

  Put("skin/b.xml", "<Window/>", 1700000000, 0600);
  Put("skin/a/c.png", "not really a png", 1700000001, 0644);
  Put("skin/a/b.txt", std::string(5000, 'x'), 1700000002, 0644);
  const std::string second = Pack("skin", "second.zip");
  // Two empty results would also be equal, so this comes first.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);

  int error = 0;
  zip_t* archive = zip_open(Path("first.zip").value().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  ASSERT_NE(nullptr, archive);
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    ASSERT_EQ(0, zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat));
    names.push_back(stat.name);
  }
  zip_discard(archive);
  // b.xml was created first but is listed last: entries are sorted by relative path, and folder a
  // has none of its own.
  EXPECT_EQ((std::vector<std::string>{"a/b.txt", "a/c.png", "b.xml"}), names);
}

TEST_F(SkinPackTest, AnEmptyOrMissingFolderGivesAnEmptyArchive) {
  ASSERT_TRUE(base::CreateDirectory(Path("empty")));
  // A missing folder counts as success too, as Pack expects exit code 0. Both rounds write
  // out.zip, so the second replaces the first.
  for (const char* folder : {"empty", "missing"}) {
    const std::string bytes = Pack(folder, "out.zip");
    ASSERT_EQ(22u, bytes.size()) << folder;
    int error = 0;
    zip_t* archive = zip_open(Path("out.zip").value().c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(nullptr, archive) << folder;
    EXPECT_EQ(0, zip_get_num_entries(archive, 0));
    zip_discard(archive);
  }
}

}  // namespace
