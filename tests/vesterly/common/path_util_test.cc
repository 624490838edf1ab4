/*
 * Checks the path helpers on Windows, UNC and POSIX style paths alike, mostly through tables of
 * input and expected text. The first tests handle paths purely as strings, so the files they name
 * need not exist. The last two ask the system for real folders and depend on the running test
 * program, the current folder and the environment.
 */
#include "common/path_util.h"

#include <gtest/gtest.h>

#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"

namespace {

TEST(PathUtilTest, JoinPath) {
  // The base decides the style. A drive base resolves "." and "..", and ".." stops at the root, so
  // "C:\" with "..\..\x" gives "C:\x". A base that starts with '.' is only joined. A POSIX base
  // turns the backslashes of the added part into slashes. Where both sides bring a separator, one
  // remains.
  struct Case {
    base::string16 base, more, joined;
  } const cases[] = {
      {u"C:\\app", u"\\data\\disk.dat", u"C:\\app\\data\\disk.dat"},
      {u"C:\\app\\", u"x", u"C:\\app\\x"},
      {u"C:\\app", u"..\\x\\.\\y", u"C:\\x\\y"},
      {u"C:\\", u"..\\..\\x", u"C:\\x"},
      {u"C:\\app", u"", u"C:\\app"},
      {u".\\cache", u"x", u".\\cache\\x"},
      {u".\\cache\\", u"x", u".\\cache\\x"},
      {u".\\cache", u"\\x", u".\\cache\\x"},
      {u"./a/../b", u"x", u"./a/../b/x"},     // no resolving after a '.'
      {u"/opt/Tolvane", u"\\data\\disk.dat", u"/opt/Tolvane/data/disk.dat"},
      {u"/opt/Tolvane/", u"languager", u"/opt/Tolvane/languager"},
      {u"/", u"tmp", u"/tmp"},
      {u"\\\\server\\share", u"dir", u"\\\\server\\share\\dir"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.joined, JoinPath(c.base, c.more))
        << std::string(c.base.begin(), c.base.end());
}

TEST(PathUtilTest, ParentAndDecomposition) {
  // The root keeps its separator as a parent, as in "C:\" and "/". The extension starts at the
  // last dot of the file name, so the dot in "dir.d" does not count for "file".
  struct Case {
    base::string16 path, parent, name, title, extension;
  } const cases[] = {
      {u"C:\\app.exe", u"C:\\", u"app.exe", u"app", u".exe"},
      {u"app.exe", u"", u"app.exe", u"app", u".exe"},
      {u"C:\\dir\\a.b.txt", u"C:\\dir", u"a.b.txt", u"a.b", u".txt"},
      {u"/opt/Tolvane/Vesterly", u"/opt/Tolvane", u"Vesterly", u"Vesterly", u""},
      {u"/Vesterly", u"/", u"Vesterly", u"Vesterly", u""},
      {u"\\\\server\\share\\f", u"\\\\server\\share", u"f", u"f", u""},
      {u"dir.d\\file", u"dir.d", u"file", u"file", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    EXPECT_EQ(c.parent, GetParentFolder(c.path));
    EXPECT_EQ(c.name, GetFileName(c.path));
    EXPECT_EQ(c.title, GetFileTitle(c.path));
    EXPECT_EQ(c.extension, GetFileExtension(c.path));
  }
  EXPECT_EQ(u"C:\\a\\photo.png", ReplaceExtension(u"C:\\a\\photo.jpg", u".png"));
  EXPECT_EQ(u"C:\\a\\photo", ReplaceExtension(u"C:\\a\\photo.jpg", u""));
  // Works like a comparison: 0 means the extension matches, ignoring case, and the dot before it
  // is optional.
  EXPECT_EQ(0, HasExtension(u"a.JPG", u"jpg"));
  EXPECT_EQ(0, HasExtension(u"a.JPG", u".jpg"));
  EXPECT_NE(0, HasExtension(u"a.JPG", u"png"));
  EXPECT_EQ(-1, HasExtension(u"a.JPG", nullptr));
}

TEST(PathUtilTest, Components) {
  // The variant with separators keeps the leading ones, and the other drops them. Removing the
  // first component also swallows the whole run of separators after it, so "/opt//t" leaves "t".
  struct Case {
    base::string16 path, with_separators, first, rest;
  } const cases[] = {
      {u"\\\\server\\share\\x", u"\\\\server", u"server", u"share\\x"},
      {u"C:\\dir\\f", u"C:", u"C:", u"dir\\f"},
      {u"/opt//t", u"/opt", u"opt", u"t"},
      {u"single", u"single", u"single", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.with_separators, GetFirstComponentWithSeparators(c.path));
    EXPECT_EQ(c.first, GetFirstComponent(c.path));
    EXPECT_EQ(c.rest, RemoveFirstComponent(c.path));
  }
  const base::string16 path = u"\\a\\bc\\d";
  // Indexes in the path: 'b' is at 3, 'c' at 4 and the next separator at 5, where the position
  // stops. The following call skips that separator and returns "d", and at the end the result is
  // empty.
  size_t pos = 3;  // inside "bc"
  EXPECT_EQ(u"bc", NextPathComponent(path, pos));
  EXPECT_EQ(5u, pos);
  EXPECT_EQ(u"d", NextPathComponent(path, pos));
  EXPECT_EQ(u"", NextPathComponent(path, pos));
  // The mixed leading pair of slash and backslash is replaced by two backslashes, not added to.
  EXPECT_EQ(u"\\\\x\\y", PrefixDoubleBackslash(u"/\\x\\y"));
}

TEST(PathUtilTest, TestsAndComparison) {
  EXPECT_TRUE(IsUncPath(u"\\\\server\\share"));
  EXPECT_FALSE(IsUncPath(u"\\dir"));
  EXPECT_TRUE(IsUrlPath(u"file:///tmp/x"));
  EXPECT_TRUE(IsUrlPath(u"https://example"));
  EXPECT_FALSE(IsUrlPath(u"C:\\dir"));
  EXPECT_TRUE(IsRelativePath(u"a\\b"));
  EXPECT_FALSE(IsRelativePath(u"C:\\a"));
  EXPECT_FALSE(IsRelativePath(u"/a"));

  EXPECT_TRUE(IsInFolder(u"C:\\Data", u"c:\\data\\sub\\f.txt"));
  EXPECT_TRUE(IsInFolder(u"C:\\Data\\", u"C:\\Data\\f.txt"));
  // The match must end at a separator: "Database" starts with "Data" but is another folder.
  EXPECT_FALSE(IsInFolder(u"C:\\Data", u"C:\\Database\\f.txt"));
  EXPECT_FALSE(IsInFolder(u"", u"C:\\f.txt"));
  // The path is resolved to "/opt/t/x" before the comparison, which ignores case.
  EXPECT_TRUE(PathHasPrefix(u"/opt/t/../t/x", u"/OPT/T"));
  EXPECT_FALSE(PathHasPrefix(u"/opt/tx", u"/opt/t"));

  EXPECT_EQ(u"C:\\a\\c", CanonicalizePath(u"C:\\a\\.\\b\\..\\c"));
  // The first ".." cancels "a". The second has nothing left to cancel and must stay, because the
  // path is relative.
  EXPECT_EQ(u"../x", CanonicalizePath(u"a/../../x"));
  EXPECT_TRUE(PathsEqual(u"/opt/A/../b", u"/OPT/b"));
  EXPECT_TRUE(PathsDiffer(u"/opt/a", u"/opt/b"));
  // Separator style and case do not count, so the order is decided by "b" against "c".
  EXPECT_LT(ComparePathComponents(u"C:\\a\\b", u"c:/A/c"), 0);
  EXPECT_EQ(0, ComparePathComponents(u"C:\\a", u"c:/A/c"));

  // The space and the '#' are escaped, since a bare '#' would start a fragment. Text that is
  // already a URL passes unchanged.
  EXPECT_EQ(u"file:///C:/a%20b/c%23.txt", ToFileUrl(u"C:\\a b\\c#.txt"));
  EXPECT_EQ(u"file:///opt/x", ToFileUrl(u"/opt/x"));
  EXPECT_EQ(u"http://x", ToFileUrl(u"http://x"));
}

TEST(PathUtilTest, FolderQueries) {
  const base::string16 exe = GetModuleFilePath();
  // This is the name of the test binary, so renaming the build target breaks the check.
  EXPECT_EQ(u"common_tests", GetFileName(exe));
  EXPECT_TRUE(IsFolder(GetParentFolder(exe)));
  EXPECT_TRUE(PathExists(exe));
  EXPECT_FALSE(IsFolder(exe));

  const base::string16 temp = GetTempFolder();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(u'/', temp.back());
  EXPECT_TRUE(IsFolder(temp));
  EXPECT_TRUE(IsFolder(GetCurrentFolder()));
  EXPECT_EQ(JoinPath(GetCurrentFolder(), u"x"), GetFullPath(u"x"));
  // An id without a folder gives an empty string.
  EXPECT_EQ(u"", GetSpecialFolder(0x7F, false));
}

TEST(PathUtilTest, SpecialFolderIsCreated) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath data = dir.GetPath().Append("share");
  const char* old = getenv("XDG_DATA_HOME");
  // A copy is needed, because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", data.value().c_str(), 1);
  // Without the flag the path is only reported; with it the folder is created too. These checks
  // are EXPECTs so that a failure still reaches the code below that restores the variable.
  EXPECT_EQ(data.AsUTF16(), GetSpecialFolder(0x1A, false));
  EXPECT_FALSE(base::DirectoryExists(data));
  EXPECT_EQ(data.AsUTF16(), GetSpecialFolder(0x1A, true));
  EXPECT_TRUE(base::DirectoryExists(data));
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
