#include "base/files/file_util.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include <gtest/gtest.h>

#include "base/files/file_enumerator.h"
#include "base/files/scoped_temp_dir.h"

namespace base {
namespace {

class FileUtilTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.CreateUniqueTempDir()); }
  FilePath Path(const char* relative) const { return dir_.GetPath().Append(relative); }
  ScopedTempDir dir_;
};

TEST_F(FileUtilTest, CreateDirectoryMakesParentsAndKeepsMode) {
  FilePath deep = Path("KZTRecovery/Cache/x");
  EXPECT_FALSE(DirectoryExists(deep));
  ASSERT_TRUE(CreateDirectory(deep, 0700));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_TRUE(CreateDirectory(deep));  // already there
  struct stat st;
  ASSERT_EQ(stat(Path("KZTRecovery").value().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_TRUE(WriteFile(Path("file"), "x"));
  EXPECT_FALSE(CreateDirectory(Path("file/sub")));
  EXPECT_FALSE(DirectoryExists(Path("file")));
  EXPECT_TRUE(PathExists(Path("file")));
}

TEST_F(FileUtilTest, ReadWithSizeLimit) {
  ASSERT_TRUE(WriteFile(Path("f"), std::string_view("0123456789")));
  struct Case {
    size_t limit;
    bool ok;
    const char* contents;
  };
  const Case cases[] = {{100, true, "0123456789"}, {10, true, "0123456789"}, {4, false, "0123"}, {0, false, ""}};
  for (const Case& c : cases) {
    std::string s = "junk";
    EXPECT_EQ(ReadFileToString(Path("f"), &s, c.limit), c.ok) << c.limit;
    EXPECT_EQ(s, c.contents) << c.limit;
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadFileToBytes(Path("f"), &bytes, c.limit), c.ok) << c.limit;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.contents);
  }
  std::string s;
  EXPECT_FALSE(ReadFileToString(Path("missing"), &s));
  EXPECT_FALSE(ReadFileToString(dir_.GetPath(), &s));
}

TEST_F(FileUtilTest, WriteAppendSizeMoveCopy) {
  ASSERT_TRUE(WriteFile(Path("a"), std::string_view("abc")));
  ASSERT_TRUE(WriteFile(Path("a"), std::string_view("xy")));  // truncates
  ASSERT_TRUE(AppendToFile(Path("a"), "z"));
  EXPECT_FALSE(AppendToFile(Path("missing"), "z"));
  int64_t size = 0;
  ASSERT_TRUE(GetFileSize(Path("a"), &size));
  EXPECT_EQ(size, 3);
  ASSERT_TRUE(CopyFile(Path("a"), Path("b")));
  ASSERT_TRUE(Move(Path("a"), Path("c")));
  EXPECT_FALSE(PathExists(Path("a")));
  std::string s;
  ASSERT_TRUE(ReadFileToString(Path("c"), &s));
  EXPECT_EQ(s, "xyz");
  ASSERT_TRUE(ReadFileToString(Path("b"), &s));
  EXPECT_EQ(s, "xyz");
  EXPECT_FALSE(GetFileSize(Path("a"), &size));
}

TEST_F(FileUtilTest, MoveNoReplaceNeverReplaces) {
  ASSERT_TRUE(WriteFile(Path("new"), "new"));
  ASSERT_TRUE(WriteFile(Path("file"), "old"));
  ASSERT_EQ(symlink(Path("nowhere").value().c_str(), Path("dangling").value().c_str()), 0);
  for (const char* taken : {"file", "dangling"}) {
    errno = 0;
    EXPECT_FALSE(MoveNoReplace(Path("new"), Path(taken))) << taken;
    EXPECT_EQ(EEXIST, errno) << taken;
  }
  std::string s;
  ASSERT_TRUE(ReadFileToString(Path("file"), &s));
  EXPECT_EQ(s, "old");
  EXPECT_FALSE(PathExists(Path("nowhere")));
  ASSERT_TRUE(MoveNoReplace(Path("new"), Path("free")));
  EXPECT_FALSE(PathExists(Path("new")));
  ASSERT_TRUE(ReadFileToString(Path("free"), &s));
  EXPECT_EQ(s, "new");
}

TEST_F(FileUtilTest, DeleteRecursiveDoesNotFollowLinks) {
  ScopedTempDir outside;
  ASSERT_TRUE(outside.CreateUniqueTempDir());
  FilePath keep = outside.GetPath().Append("keep.txt");
  ASSERT_TRUE(WriteFile(keep, "precious"));
  ASSERT_TRUE(CreateDirectory(Path("tree/sub")));
  ASSERT_TRUE(WriteFile(Path("tree/sub/f"), "1"));
  ASSERT_EQ(symlink(outside.GetPath().value().c_str(), Path("tree/link").value().c_str()), 0);
  EXPECT_FALSE(DeleteFile(Path("tree")));  // not empty, not recursive
  EXPECT_TRUE(DeleteFile(Path("tree"), true));
  EXPECT_FALSE(PathExists(Path("tree")));
  EXPECT_TRUE(PathExists(keep));
  EXPECT_TRUE(DeleteFile(Path("never-existed")));
}

TEST_F(FileUtilTest, EnumeratesInNameOrder) {
  ASSERT_TRUE(CreateDirectory(Path("d/sub")));
  for (const char* f : {"d/b.txt", "d/a.jpg", "d/sub/c.txt"})
    ASSERT_TRUE(WriteFile(Path(f), "x"));
  struct Case {
    bool recursive;
    int types;
    std::string pattern;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {false, FileEnumerator::FILES, "", {"a.jpg", "b.txt"}},
      {false, FileEnumerator::FILES | FileEnumerator::DIRECTORIES, "", {"a.jpg", "b.txt", "sub"}},
      {true, FileEnumerator::FILES, "", {"a.jpg", "b.txt", "sub/c.txt"}},
      {true, FileEnumerator::FILES, "*.txt", {"b.txt", "sub/c.txt"}},
      {true, FileEnumerator::DIRECTORIES, "", {"sub"}},
  };
  const std::string root = Path("d").value() + "/";
  for (const Case& c : cases) {
    FileEnumerator e(Path("d"), c.recursive, c.types, c.pattern);
    std::vector<std::string> got;
    for (FilePath p = e.Next(); !p.empty(); p = e.Next()) {
      got.push_back(p.value().substr(root.size()));
      EXPECT_EQ(e.GetInfo().GetName(), p.BaseName());
      EXPECT_EQ(e.GetInfo().IsDirectory(), DirectoryExists(p));
    }
    EXPECT_EQ(got, c.expected) << c.pattern << " recursive=" << c.recursive;
  }
}

TEST(ScopedTempDirTest, DeletesItsFolderAndTakeKeepsIt) {
  FilePath path;
  {
    ScopedTempDir dir;
    ASSERT_TRUE(dir.CreateUniqueTempDir());
    path = dir.GetPath();
    ASSERT_TRUE(WriteFile(path.Append("f"), "x"));
    EXPECT_FALSE(dir.CreateUniqueTempDir());  // already holds one
  }
  EXPECT_FALSE(PathExists(path));
  {
    ScopedTempDir dir;
    ASSERT_TRUE(dir.CreateUniqueTempDir());
    path = dir.Take();
    EXPECT_FALSE(dir.IsValid());
  }
  EXPECT_TRUE(DirectoryExists(path));
  EXPECT_TRUE(DeleteFile(path, true));
  FilePath a, b;
  FilePath tmp;
  ASSERT_TRUE(GetTempDir(&tmp));
  ASSERT_TRUE(CreateTemporaryDirInDir(tmp, "t_", &a));
  ASSERT_TRUE(CreateTemporaryDirInDir(tmp, "t_", &b));
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.BaseName().value().starts_with("t_"));
  DeleteFile(a, true);
  DeleteFile(b, true);
}

}  // namespace
}  // namespace base
