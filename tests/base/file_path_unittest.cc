#include "base/files/file_path.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(FilePathTest, DirNameAndBaseName) {
  struct Case {
    const char* path;
    const char* dir;
    const char* base;
  };
  const Case cases[] = {
      {"/a/b/c", "/a/b", "c"},      {"/a/b/c/", "/a/b", "c"}, {"c", ".", "c"},
      {"/", "/", "/"},              {"/a", "/", "a"},         {"a/b", "a", "b"},
      {"//a//b", "//a", "b"},       {"", ".", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilePath(c.path).DirName().value(), c.dir) << c.path;
    EXPECT_EQ(FilePath(c.path).BaseName().value(), c.base) << c.path;
  }
}

TEST(FilePathTest, Extensions) {
  struct Case {
    const char* path;
    const char* ext;
    const char* without;
  };
  const Case cases[] = {
      {"/a/photo.JPG", ".JPG", "/a/photo"},
      {"/a/archive.tar.gz", ".gz", "/a/archive.tar"},
      {"/a.b/file", "", "/a.b/file"},
      {".hidden", "", ".hidden"},
      {"/x/..", "", "/x/.."},
      {"name.", ".", "name"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilePath(c.path).Extension(), c.ext) << c.path;
    EXPECT_EQ(FilePath(c.path).RemoveExtension().value(), c.without) << c.path;
  }
  EXPECT_EQ(FilePath("/a/r").AddExtension("KZT").value(), "/a/r.KZT");
  EXPECT_EQ(FilePath("/a/r").AddExtension(".KZT").value(), "/a/r.KZT");
  EXPECT_EQ(FilePath("/a/r.txt").ReplaceExtension("log").value(), "/a/r.log");
  EXPECT_EQ(FilePath("/a/r.txt").ReplaceExtension("").value(), "/a/r");
}

TEST(FilePathTest, AppendAndWideText) {
  struct Case {
    const char* base;
    const char* component;
    const char* joined;
  };
  const Case cases[] = {
      {"/a", "b", "/a/b"},   {"/a/", "b", "/a/b"}, {"/", "b", "/b"},
      {"/a", "", "/a"},      {"", "b", "b"},       {".", "b", "b"},
      {"/a", "b/c", "/a/b/c"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FilePath(c.base).Append(c.component).value(), c.joined) << c.base << " + " << c.component;
  EXPECT_EQ(FilePath("/p").Append(u"data\\disk.dat").value(), "/p/data/disk.dat");
  EXPECT_EQ(FilePath::FromUTF16(u"\u6587\u4EF6\\a").value(), "\xE6\x96\x87\xE4\xBB\xB6/a");
  EXPECT_EQ(FilePath("/\xE6\x96\x87").AsUTF16(), u"/\u6587");
  EXPECT_TRUE(FilePath("/a").IsAbsolute());
  EXPECT_FALSE(FilePath("a/b").IsAbsolute());
  EXPECT_EQ(FilePath("/a//").StripTrailingSeparators().value(), "/a");
  EXPECT_EQ(FilePath("/").StripTrailingSeparators().value(), "/");
}

}  // namespace
}  // namespace base
