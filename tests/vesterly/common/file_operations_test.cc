/*
 * Exercises file operations that take wide paths, with backslashes or slashes, on real files in a
 * temporary folder made for each test. Make() builds small trees, which the tests then delete,
 * measure, rename, copy or walk before checking what is left on disk. FileFinder hands each entry
 * it meets to a callback together with an opaque data pointer, and the callback's return value
 * tells it to go on, skip a folder or stop.
 */
#include "common/file_operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "common/file_finder.h"
#include "common/path_util.h"
#include "platform/storage/simulated_machine.h"
#include "tests/support/scoped_environment.h"

namespace {

class FileOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    root_ = dir_.GetPath().AsUTF16();
  }

  // Makes the parent folders as well, so a test can name a file deep in a tree that does not exist
  // yet. Failures are recorded with EXPECT because the ASSERT macros cannot be used in a function
  // that returns a value.
  base::string16 Make(const base::string16& relative, const std::string& data = "x") {
    base::string16 path = JoinPath(root_, relative);
    EXPECT_TRUE(EnsureFolder(GetParentFolder(path)));
    EXPECT_TRUE(base::WriteFile(ToFilePath(path), data));
    return path;
  }

  base::ScopedTempDir dir_;
  base::string16 root_;
};

TEST_F(FileOperationsTest, FoldersAndDeletion) {
  const base::string16 file = Make(u"f.txt");
  // A folder that is already there counts as success; a file in its place does not.
  EXPECT_TRUE(EnsureFolder(root_));
  EXPECT_FALSE(EnsureFolder(file));
  EXPECT_TRUE(EnsureFolder(JoinPath(root_, u"a\\b\\c")));
  EXPECT_TRUE(IsFolder(JoinPath(root_, u"a/b/c")));

  // A read-only file is deleted like any other.
  ASSERT_EQ(0, chmod(ToFilePath(file).value().c_str(), 0444));
  EXPECT_TRUE(DeleteFileForced(file));
  EXPECT_FALSE(PathExists(file));
  EXPECT_FALSE(DeleteFileForced(file));

  EXPECT_FALSE(RemoveFolder(JoinPath(root_, u"a")));  // not empty
  EXPECT_TRUE(RemoveFolder(JoinPath(root_, u"a\\b\\c")));
}

TEST_F(FileOperationsTest, DeleteTreeRemovesLinksNotTheirTargets) {
  const base::string16 outside = Make(u"outside\\keep.txt");
  Make(u"tree\\one.txt");
  Make(u"tree\\sub\\two.txt");
  const base::string16 tree = JoinPath(root_, u"tree");
  // The link sits inside the tree and leads to a folder outside it, so a deletion that followed it
  // would take keep.txt along.
  ASSERT_EQ(0, symlink(ToFilePath(GetParentFolder(outside)).value().c_str(),
                       ToFilePath(JoinPath(tree, u"sub\\link")).value().c_str()));
  EXPECT_TRUE(DeleteTree(tree));
  EXPECT_FALSE(PathExists(tree));
  EXPECT_TRUE(PathExists(outside));
  EXPECT_FALSE(DeleteTree(outside));  // not a folder
}

// Names that are legal on Linux but would lead a walk by path text astray.
// The tree lies two folders deep in the test's own folder, so a walk that
// escapes lands there.
TEST_F(FileOperationsTest, WalkKeepsToTheFolderWhateverItsNames) {
  const std::string a = ToFilePath(root_).value() + "/a";
  const std::string b = a + "/b";
  const std::string tree = b + "/tree";
  // Read as path text from tree, "..\victim" means b/victim and "..\../victim" means a/victim, so
  // a file waits at each spot where a stray walk would land.
  const std::vector<std::string> beside = {a + "/victim", b + "/victim"};
  auto write = [](const std::string& path, size_t size) {
    ASSERT_TRUE(base::WriteFile(base::FilePath(path), std::string(size, 'v'))) << path;
  };
  struct Case {
    const char* what;
    std::vector<std::string> folders;                   // made below the tree, in order
    std::vector<std::pair<std::string, size_t>> files;  // below the tree
  } const cases[] = {
      {"backslash file name", {}, {{"..\\victim", 3}}},
      {"backslash folder name", {"..\\.."}, {{"..\\../victim", 5}, {"..\\../x", 2}}},
      {"name that is not UTF-8", {"\xff\xfe"}, {{"\xff\xfe/\xc3(.bin", 7}, {"\xe9t\xe9", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(base::CreateDirectory(base::FilePath(tree)));
    // The victims hold 11 bytes, a size used by none of the cases, so measuring one of them by
    // mistake gives a wrong total.
    for (const std::string& path : beside)
      write(path, 11);
    int64_t size = 0;
    for (const std::string& folder : c.folders)
      ASSERT_EQ(0, mkdir((tree + "/" + folder).c_str(), 0700)) << folder;
    for (const auto& [name, bytes] : c.files) {
      write(tree + "/" + name, bytes);
      size += static_cast<int64_t>(bytes);
    }
    const base::string16 wide_tree = base::FilePath(tree).AsUTF16();
    EXPECT_EQ(size, GetPathSize(wide_tree));

    // A static member function converts to the plain function pointer that FileFinder takes; the
    // vector travels through the data pointer.
    struct Seen {
      static int Visit(const FileFinderEntry& entry, void* data) {
        // The native path is recorded because names that are not valid UTF-8 have no regular
        // UTF-16 form to compare.
        static_cast<std::vector<std::string>*>(data)->push_back(entry.nativePath.value());
        return kFileFinderContinue;
      }
    };
    std::vector<std::string> seen;
    FileFinder(&Seen::Visit, &seen).Walk(wide_tree);
    // Each folder is visited on the way in and out.
    EXPECT_EQ(c.folders.size() * 2 + c.files.size(), seen.size());
    // rfind with position 0 can match only at the start, so 0 means that the path begins with the
    // tree's own prefix. The access() call then proves that the reported path leads to a real
    // entry.
    for (const std::string& path : seen) {
      EXPECT_EQ(0u, path.rfind(tree + "/", 0)) << path;
      EXPECT_EQ(0, access(path.c_str(), F_OK)) << path;
    }

    // The next case builds its entries under the same tree path, so leftovers would spoil its size
    // and its number of visits.
    EXPECT_TRUE(DeleteTree(wide_tree));
    EXPECT_NE(0, access(tree.c_str(), F_OK));
    for (const std::string& path : beside)
      EXPECT_EQ(0, access(path.c_str(), F_OK)) << "deleted outside the tree: " << path;
  }
}

TEST_F(FileOperationsTest, DeletePathWithPatterns) {
  // b.JPG tests that the pattern ignores case, and e that a folder emptied by the deletion goes
  // too and is counted.
  Make(u"d\\a.jpg");
  Make(u"d\\b.JPG");
  Make(u"d\\c.txt");
  Make(u"d\\e\\f.jpg");
  const base::string16 d = JoinPath(root_, u"d");
  // Three pictures and folder e; d keeps c.txt.
  EXPECT_EQ(4, DeletePath(d, true, u"*.jpg"));
  EXPECT_TRUE(PathExists(JoinPath(d, u"c.txt")));
  EXPECT_FALSE(PathExists(JoinPath(d, u"e")));
  // The second list must match as well.
  Make(u"d\\x1.txt");
  // c.txt fits *.txt but not x*, so x1.txt alone is deleted.
  EXPECT_EQ(1, DeletePath(d, true, u"*.txt", u"x*"));
  EXPECT_EQ(2, DeletePath(d, true));  // c.txt and d itself
  EXPECT_FALSE(PathExists(d));
  EXPECT_EQ(1, DeletePath(Make(u"lone.txt"), false));
  // A missing path counts as nothing deleted, not as a negative error value.
  EXPECT_EQ(0, DeletePath(JoinPath(root_, u"missing"), true));
}

TEST_F(FileOperationsTest, SizesAndTimes) {
  const base::string16 file = Make(u"s\\a.bin", std::string(1000, 'a'));
  Make(u"s\\b\\c.bin", std::string(24, 'c'));
  // A folder's size is the sum over its whole subtree, 1000 + 24. A missing path gives -1, which
  // cannot be confused with an empty file.
  EXPECT_EQ(1000, GetPathSize(file));
  EXPECT_EQ(1024, GetPathSize(JoinPath(root_, u"s")));
  EXPECT_EQ(-1, GetPathSize(JoinPath(root_, u"missing")));

  ASSERT_EQ(0, truncate(ToFilePath(file).value().c_str(), 1000));
  // The first entry is the access time and the second the modification time. Its 500 ns are five
  // units of 100 ns, hence the final 5 in the expected last write.
  struct timespec times[2] = {{1700000000, 0}, {1600000000, 500}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, ToFilePath(file).value().c_str(), times, 0));
  FileTimes got;
  ASSERT_TRUE(GetFileTimes(file, &got));
  // 100-ns units since 1601: (unix seconds + 11644473600) * 10^7.
  EXPECT_EQ(133444736000000000ull, got.lastAccess);
  EXPECT_EQ(132444736000000005ull, got.lastWrite);
  EXPECT_NE(0u, got.creation);
  // 1 selects last access and 2 last write, while 0 and an index out of range such as 7 both give
  // creation. A file that is missing yields 0.
  EXPECT_EQ(got.creation, GetFileTimeByIndex(file, 7));
  EXPECT_EQ(got.creation, GetFileTimeByIndex(file, 0));
  EXPECT_EQ(got.lastAccess, GetFileTimeByIndex(file, 1));
  EXPECT_EQ(got.lastWrite, GetFileTimeByIndex(file, 2));
  EXPECT_EQ(0u, GetFileTimeByIndex(JoinPath(root_, u"missing"), 2));
  EXPECT_FALSE(GetFileTimes(JoinPath(root_, u"missing"), &got));
}

// A bare drive gives the total size of its volume.
TEST_F(FileOperationsTest, SizeOfADriveIsItsVolumeSize) {
  test_support::ScopedUnsetEnvironment environment({plat::kMachineEnvironmentVariable});
  const std::string dir = ToFilePath(root_).value();
  ASSERT_TRUE(base::WriteFile(base::FilePath(dir + "/d.img"), std::string(3 << 20, '\0')));
  ASSERT_TRUE(base::WriteFile(base::FilePath(dir + "/machine.ini"),
                              "[machine]\n[drive 0]\nimage = d.img\n"
                              "[volume D]\nextent = 0 1048576 2097152\nfree = 1000\n"
                              "[volume E]\nextent = 0 0 1048576\n"));
  // The machine description is found through this variable, and each change to it is followed by a
  // reload before drives are looked up.
  setenv(plat::kMachineEnvironmentVariable, (dir + "/machine.ini").c_str(), 1);
  plat::ReloadMachineForTesting();
  ASSERT_EQ("", plat::GetMachineError());
  // 2 << 20 is 2097152, the last number in D's extent line. Added to the 1048576 before it, that
  // gives 3145728, exactly the size of the 3 MiB image. The drive letter may be in either case.
  EXPECT_EQ(2 << 20, GetPathSize(u"D:"));
  EXPECT_EQ(2 << 20, GetPathSize(u"d:"));
  EXPECT_EQ(-1, GetPathSize(u"E:"));  // its size is not known
  EXPECT_EQ(-1, GetPathSize(u"Q:"));  // no such volume
  // The image goes away with the temporary folder, so the machine is reloaded without it before
  // other tests run.
  unsetenv(plat::kMachineEnvironmentVariable);
  plat::ReloadMachineForTesting();
}

TEST_F(FileOperationsTest, UniqueNames) {
  const base::string16 photo = Make(u"a\\photo.jpg");
  Make(u"a\\photo0.jpg");
  // Both photo.jpg and photo0.jpg are taken. Numbers are tried from 0 upwards, so 1 is the first
  // that is free.
  EXPECT_EQ(JoinPath(root_, u"a\\photo1.jpg"), MakeUniqueSiblingName(photo));
  const base::string16 fresh = JoinPath(root_, u"a\\new.jpg");
  // A path that is still free comes back unchanged.
  EXPECT_EQ(fresh, MakeUniqueSiblingName(fresh));
  // Here the caller gives the first number to try: 5 is taken, so 6 is used.
  Make(u"a\\scan5.tmp");
  EXPECT_EQ(JoinPath(root_, u"a\\scan6.tmp"),
            MakeUniqueName(JoinPath(root_, u"a"), u"scan", u".tmp", 5));
}

TEST_F(FileOperationsTest, CopyMoveAndShortcut) {
  const base::string16 from = Make(u"from.txt", "data");
  const base::string16 to = Make(u"to.txt", "old contents");
  // The target already exists, and a copy replaces its contents instead of failing.
  EXPECT_TRUE(CopyPath(from, to));
  std::string text;
  ASSERT_TRUE(base::ReadFileToString(ToFilePath(to), &text));
  EXPECT_EQ("data", text);
  const base::string16 moved = JoinPath(root_, u"moved.txt");
  EXPECT_TRUE(MovePath(to, moved));
  EXPECT_FALSE(PathExists(to));
  EXPECT_TRUE(PathExists(moved));
  EXPECT_FALSE(CopyPath(JoinPath(root_, u"missing"), to));

  const base::string16 link = JoinPath(root_, u"Tolvane.desktop");
  EXPECT_FALSE(CreateShortcut(u"", link, u"", u"", 0, u"", u"", 0));
  // The entry's name comes from the link's file name without its extension. The program path is
  // quoted because of its space, % is doubled because a single one starts a field code in Exec,
  // and the line break becomes a written \n so that Comment stays on one line.
  ASSERT_TRUE(CreateShortcut(u"/opt/My Apps/Launcher", link, u"-desktop 100%",
                             u"Data\nrecovery", 1, u"/opt/My Apps", u"", 0));
  ASSERT_TRUE(base::ReadFileToString(ToFilePath(link), &text));
  EXPECT_EQ("[Desktop Entry]\nType=Application\nName=Tolvane\n"
            "Exec=\"/opt/My Apps/Launcher\" -desktop 100%%\n"
            "Comment=Data\\nrecovery\nPath=/opt/My Apps\n",
            text);
}

struct Visit {
  std::string name;
  bool selected;
  bool leaving;
};

// Shared between a test and LogVisit: the test sets stop_at and skip_folder before the walk and
// reads visits afterwards.
struct WalkLog {
  std::vector<Visit> visits;
  int stop_at = -1;         // visit index that returns "stop"
  std::string skip_folder;  // folder name that is not entered
};

// Records each visit and then answers as the log demands. A null findData marks the visit made on
// leaving a folder. The name is what follows the last '/', so "w/a/x.TXT" gives "x.TXT".
int LogVisit(const FileFinderEntry& entry, void* data) {
  WalkLog* log = static_cast<WalkLog*>(data);
  std::string name(entry.path.begin() + entry.path.rfind(u'/') + 1, entry.path.end());
  log->visits.push_back({name, entry.selected, entry.findData == nullptr});
  // The visit has been added already, so size - 1 is its index; the default -1 therefore never
  // matches.
  if (static_cast<int>(log->visits.size()) - 1 == log->stop_at)
    return kFileFinderStop;
  if (entry.findData && name == log->skip_folder)
    return kFileFinderSkipFolder;
  return kFileFinderContinue;
}

TEST_F(FileOperationsTest, FinderWalks) {
  Make(u"w\\b.txt");
  Make(u"w\\a\\x.TXT");
  Make(u"w\\a\\y.bin");
  Make(u"w\\c.bin");
  const base::string16 w = JoinPath(root_, u"w");
  struct Case {
    int stop_at;
    std::string skip;
    std::vector<std::string> order;  // "-" marks a leaving visit
    int count;
  } const cases[] = {
      {-1, "", {"a", "x.TXT", "y.bin", "-a", "b.txt", "c.bin"}, 2},
      {-1, "a", {"a", "b.txt", "c.bin"}, 1},
      {0, "", {"a"}, 0},
      {1, "", {"a", "x.TXT"}, 1},
  };
  // The count covers the files that match *.txt, not the visits: x.TXT and b.txt make 2. Skipping
  // a loses x.TXT and also the leaving visit. A stop at index 1 still counts x.TXT, the entry on
  // which the walk stopped.
  for (const Case& c : cases) {
    WalkLog log;
    log.stop_at = c.stop_at;
    log.skip_folder = c.skip;
    FileFinder finder(&LogVisit, &log, u"*.txt");
    EXPECT_EQ(c.count, finder.Walk(w));
    std::vector<std::string> order;
    for (const Visit& v : log.visits)
      order.push_back((v.leaving ? "-" : "") + v.name);
    EXPECT_EQ(c.order, order);
  }
  // A file is visited alone.
  WalkLog log;
  // With no pattern given, c.bin counts as selected.
  EXPECT_EQ(1, FileFinder(&LogVisit, &log).Walk(JoinPath(w, u"c.bin")));
  ASSERT_EQ(1u, log.visits.size());
  EXPECT_TRUE(log.visits[0].selected);
}

}  // namespace
