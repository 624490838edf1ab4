#include "controller/RestoreController.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/message_loop/message_loop.h"
#include "base/strings/utf_string_conversions.h"
#include "base/synchronization/waitable_event.h"
#include "base/threading/platform_thread.h"
#include "controller/RecoverController.h"
#include "controller/RestorePartFiles.h"
#include "controller_test_util.h"
#include "gtest/gtest.h"
#include "model/AbstractFileSystemModeler.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/ScanResultStore.h"
#include "tests/support/address_limit.h"
#include "tests/support/other_user.h"
#include "tests/support/scoped_environment.h"

namespace controller_test {
namespace {

namespace fs = std::filesystem;

// These sizes are orders to WritingModeler, which fails in a set way when a record carries one of
// them. An ordinary test file must have another size.
constexpr int64_t kThrowSize = 7;
constexpr int64_t kFailSize = 9;
// Half written, then a failure or an exception, leaving the half behind.
constexpr int64_t kHalfThenFailSize = 11;
constexpr int64_t kHalfThenThrowSize = 13;

// The text comes from the record's name, not from the name on disk, so a file saved as "a (1).txt"
// still shows which record it came from.
std::string ContentOf(const RecoverFileInfo& file) {
  return "content of " + base::UTF16ToUTF8(file.fileName);
}

// Writes "content of <name>" to a new file, reporting progress twice.
// |midway|, when set, runs with the file half written.
class WritingModeler : public AbstractFileSystemModeler {
 public:
  // The modeler keeps a pointer to the hook and not a copy: a test may set the hook after the
  // factory was installed. The hook must outlive the modeler and may be empty.
  explicit WritingModeler(const std::function<void(const fs::path&)>* midway)
      : midway_(midway) {}
  int Open() override { return 1; }
  int64_t Scan(PartitionerInfo*, const std::atomic<uint32_t>*, base::WaitableEvent*,
               const FileFoundCallback&, const ScanProgressCallback&) override {
    return 0;
  }
  int Extract(const RecoverFileInfo* info, const base::string16& target, int*,
              const ExtractProgressCallback& onProgress) override {
    // The first two failures come before the file is opened, so they leave nothing on the disk.
    if (info->dataSize == kThrowSize)
      throw std::runtime_error("Error decrypting");
    if (info->dataSize == kFailSize)
      return -1;
    std::string path = base::UTF16ToUTF8(target);
    // O_EXCL makes the call fail when the name exists, and a link is not followed. The caller
    // therefore has to pass a target that is not there yet.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (fd < 0)
      return -1;
    std::string content = ContentOf(*info);
    // "content of a.txt" has 16 bytes, so 8 are written before the hook runs and 8 after it.
    const size_t half = content.size() / 2;
    bool ok = write(fd, content.data(), half) == static_cast<ssize_t>(half);
    if (midway_ && *midway_)
      (*midway_)(fs::path(path));
    if (info->dataSize == kHalfThenFailSize || info->dataSize == kHalfThenThrowSize) {
      // The half file is closed but not removed. Clearing it away is left to the restore
      // controller, and the tests check that it does so after a failure and after an exception.
      close(fd);
      if (info->dataSize == kHalfThenThrowSize)
        throw std::runtime_error("Error decrypting");
      return -1;
    }
    ok = ok && write(fd, content.data() + half, content.size() - half) ==
                   static_cast<ssize_t>(content.size() - half);
    close(fd);
    // These two reports must not reach the window: the expected events hold just the 101 ramp
    // steps, and an extra one would break the comparison.
    onProgress(1, 2);
    onProgress(2, 2);
    return ok ? 0 : -1;
  }
  void Close() override {}

 private:
  const std::function<void(const fs::path&)>* midway_;
};

// A file that cannot be opened gives an empty string, so a missing file fails a comparison with
// real content.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class RestoreControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep both parallel programs and the tests of one program
    // in separate folders.
    folder_ = fs::temp_directory_path() /
              ("restore_test_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    controller_ = std::make_unique<RecoverController>();
    // This has to come before restore() is used, because it sets up the restore engine; a
    // controller without it cannot begin a restore.
    controller_->InitEngine();
    controller_->SetScanObserver(&mainWindow_);
    controller_->SetRestoreObserver(&progressWindow_);
    // The flag is read when a modeler is asked for, so a test can switch between a reader and none
    // without setting the factory again.
    restore()->SetModelerFactory([this]() -> AbstractFileSystemModeler* {
      return makeModeler_ ? new WritingModeler(&midway_) : nullptr;
    });
    restore()->SetFolderProvider([this] { return base::FilePath(folder_.string()); });
  }
  void TearDown() override {
    // The controller goes first, while the folder, the records and the recorders it works with
    // still exist.
    controller_.reset();
    fs::remove_all(folder_);
  }

  RestoreController* restore() { return controller_->GetRestoreController(); }

  // The fixture owns the record until the test ends. The vector may move its pointers as it grows,
  // but the records themselves stay put, so the returned address remains valid.
  RecoverFileInfo* File(const std::u16string& name, int64_t size = 100) {
    auto file = std::make_unique<RecoverFileInfo>();
    file->fileName = name;
    file->dataSize = size;
    files_.push_back(std::move(file));
    return files_.back().get();
  }

  // Both windows' events, in arrival order per window.
  std::vector<std::string> Finish() {
    // The order matters: once the thread has ended nothing more is posted, and running the loop
    // then delivers what is waiting. The other way round, late events would be missed.
    restore()->WaitForThread();
    loop_.RunUntilIdle();
    // The main window's events are put in front of the progress window's, so the result does not
    // show how the two windows' events were mixed in time.
    std::vector<std::string> events = mainWindow_.events;
    events.insert(events.end(), progressWindow_.events.begin(), progressWindow_.events.end());
    mainWindow_.events.clear();
    progressWindow_.events.clear();
    return events;
  }

  // The events of a written file of the given size (the ramp's total).
  static std::vector<std::string> WrittenFile(const std::string& name, int size = 100) {
    // Steps 0 to 100 give 101 events. With size 100 they run 0/100, 1/100 and so on; with size 1
    // whole-number division gives 0/1 for the first hundred steps and 1/1 for the last.
    std::vector<std::string> events{"begin"};
    for (int step = 0; step <= 100; ++step)
      events.push_back("ramp " + name + " " + std::to_string(size * step / 100) + "/" +
                       std::to_string(size));
    events.push_back("restored " + name + " 0");
    return events;
  }

  std::set<std::string> FolderNames() const {
    std::set<std::string> names;
    // Names that begin with a dot are listed too, so a part file left behind shows up in the
    // comparisons.
    for (const auto& entry : fs::directory_iterator(folder_))
      names.insert(entry.path().filename().string());
    return names;
  }

  base::ShadowingAtExitManager atExit_;
  base::MessageLoop loop_{base::MessageLoop::Type::UI};
  // The sleeper is declared before the override that points to it, and both before the controller,
  // so the replacement covers the controller's whole life.
  RecordingSleeper sleeper_;
  base::ScopedSleeperOverride sleeperOverride_{&sleeper_};
  RecordingObserver mainWindow_;
  RecordingObserver progressWindow_;
  std::unique_ptr<RecoverController> controller_;
  std::vector<std::unique_ptr<RecoverFileInfo>> files_;
  fs::path folder_;
  bool makeModeler_ = true;
  // The reader calls this on the restore thread, so it is set before StartRestore and not changed
  // until Finish has returned.
  std::function<void(const fs::path&)> midway_;
};

TEST_F(RestoreControllerTest, ThreeFilesGiveTheWholeEventSequence) {
  controller_->StartRestore({File(u"a.txt"), File(u"b.jpg"), File(u"c")});
  std::vector<std::string> expected{"restore-started"};
  for (const char* name : {"a.txt", "b.jpg", "c"}) {
    std::vector<std::string> one = WrittenFile(name);
    expected.insert(expected.end(), one.begin(), one.end());
  }
  expected.push_back("restore-finished");
  EXPECT_EQ(Finish(), expected);

  // A file takes 103 waits: one before it, 101 in its ramp and one after it, numbered 0, 1 to 101
  // and 102. The last file has its closing wait too, which makes 309 for three.
  std::vector<int64_t> pacing;
  for (int file = 0; file < 3; ++file) {
    pacing.push_back(500000);
    pacing.insert(pacing.end(), 101, 10000);
    pacing.push_back(2000000);
  }
  EXPECT_EQ(sleeper_.Take(), pacing);
  EXPECT_EQ(ReadAll(folder_ / "b.jpg"), "content of b.jpg");
}

TEST_F(RestoreControllerTest, TheRampRunsOverTheFilesRealSize) {
  // Sizes beyond 32 bits too: the window shows the file's size, not the steps.
  const int64_t size = int64_t{6} << 30;
  controller_->StartRestore({File(u"big.iso", size)});
  const std::vector<std::string> events = Finish();
  auto has = [&](const std::string& e) {
    return std::find(events.begin(), events.end(), e) != events.end();
  };
  EXPECT_TRUE(has("ramp big.iso 0/6442450944"));
  EXPECT_TRUE(has("ramp big.iso 3221225472/6442450944"));
  EXPECT_TRUE(has("ramp big.iso 6442450944/6442450944"));
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const std::string& e) { return e.rfind("ramp ", 0) == 0; }),
            101);
}

TEST_F(RestoreControllerTest, NamesNeverChooseAPathNorReplaceAFile) {
  // The link made below points to this name. It is removed first, so finding it at the end would
  // mean that the restore wrote through the link.
  const fs::path outside = folder_.string() + "_outside";
  fs::remove(outside);
  { std::ofstream(folder_ / "b.txt") << "keep me"; }
  // The link's target does not exist, so a plain existence test would call c.txt free. The name
  // must still count as taken.
  fs::create_symlink(outside, folder_ / "c.txt");

  controller_->StartRestore({File(u"a.txt"), File(u"a.txt"), File(u"../evil.txt"),
                             File(u"sub\\x.txt"), File(u".."), File(u"b.txt"),
                             File(u"c.txt")});
  std::vector<std::string> events = Finish();
  // The event carries the record's name. The second file is on disk as "a (1).txt" but is still
  // announced as a.txt.
  EXPECT_EQ(std::count(events.begin(), events.end(), "restored a.txt 0"), 2);

  // Seven restored files and the two names that were there before. Both kinds of slash become "_",
  // and ".." becomes "__", so no name leaves the folder.
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"a.txt", "a (1).txt", ".._evil.txt",
                                                  "sub_x.txt", "__", "b.txt", "b (1).txt",
                                                  "c.txt", "c (1).txt"}));
  EXPECT_EQ(ReadAll(folder_ / "b.txt"), "keep me");
  EXPECT_EQ(ReadAll(folder_ / "b (1).txt"), "content of b.txt");
  EXPECT_EQ(ReadAll(folder_ / "a (1).txt"), "content of a.txt");
  EXPECT_EQ(ReadAll(folder_ / ".._evil.txt"), "content of ../evil.txt");
  EXPECT_TRUE(fs::is_symlink(folder_ / "c.txt"));
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_FALSE(fs::exists(folder_.parent_path() / "evil.txt"));
}

TEST_F(RestoreControllerTest, FilesThatCannotBeWrittenReportFailureOrNothing) {
  struct Case {
    const char* what;
    std::u16string name;
    int64_t size;
    bool modeler;
    std::vector<std::string> events;
  };
  // Without a usable name or without a reader the file gets a "begin" and no result. Once a reader
  // is at work, a return of -1 and an exception both come out as result -1, and the restore still
  // reaches its finish.
  const Case cases[] = {
      {"empty name", u"", 100, true, {"begin"}},
      {"no reader", u"a.txt", 100, false, {"begin"}},
      {"cipher exception", u"a.txt", kThrowSize, true, {"begin", "restored a.txt -1"}},
      {"unreadable content", u"a.txt", kFailSize, true, {"begin", "restored a.txt -1"}},
      {"fails midway", u"a.txt", kHalfThenFailSize, true, {"begin", "restored a.txt -1"}},
      {"throws midway", u"a.txt", kHalfThenThrowSize, true, {"begin", "restored a.txt -1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeModeler_ = c.modeler;
    controller_->StartRestore({File(c.name, c.size)});
    std::vector<std::string> expected{"restore-started"};
    expected.insert(expected.end(), c.events.begin(), c.events.end());
    expected.push_back("restore-finished");
    EXPECT_EQ(Finish(), expected);
    // The two midway cases left a half-written file, so an empty folder shows that the controller
    // removed it. It also lets the next case start clean.
    EXPECT_TRUE(FolderNames().empty());
  }
}

TEST_F(RestoreControllerTest, AnEmptyFileIsRestoredAsAnEmptyFile) {
  std::vector<std::pair<std::string, int32_t>> results;
  // The list is filled during the restore and read after Finish, when the thread has ended.
  restore()->SetResultObserver(
      [&](const RecoverFileInfo*, int32_t result, const base::FilePath& written, ContentError) {
        results.emplace_back(written.value(), result);
      });
  { std::ofstream(folder_ / "e.txt") << "keep me"; }
  controller_->StartRestore({File(u"e.txt", 0)});
  std::vector<std::string> expected{"restore-started"};
  // Its ramp is one byte: nothing to show until it is done.
  std::vector<std::string> one = WrittenFile("e.txt", 1);
  expected.insert(expected.end(), one.begin(), one.end());
  expected.push_back("restore-finished");
  EXPECT_EQ(Finish(), expected);
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"e.txt", "e (1).txt"}));
  EXPECT_EQ(fs::file_size(folder_ / "e (1).txt"), 0u);
  EXPECT_EQ(ReadAll(folder_ / "e.txt"), "keep me");
  // The observer is told the name actually written.
  EXPECT_EQ(results, (std::vector<std::pair<std::string, int32_t>>{
                         {(folder_ / "e (1).txt").string(), 0}}));
}

TEST_F(RestoreControllerTest, AFolderRecordWritesNothingAndIsNoFailure) {
  std::vector<std::pair<std::string, int32_t>> results;
  restore()->SetResultObserver(
      [&](const RecoverFileInfo*, int32_t result, const base::FilePath& written, ContentError) {
        results.emplace_back(written.value(), result);
      });
  // As the FAT and exFAT readers report folders (size 0), and one that
  // claims a size; beside it a file of the folder, restored on its own.
  RecoverFileInfo* folder = File(u"Photos", 0);
  // Bit 0x10 marks a folder. The second record has 0x10 | 0x20 = 0x30, so the restore has to test
  // the bit and not compare the whole value.
  folder->fileAttributes = 0x10;
  RecoverFileInfo* sized = File(u"Music", 4096);
  sized->fileAttributes = 0x10 | 0x20;
  controller_->StartRestore({folder, sized, File(u"a.jpg")});
  // A folder gets its begin and a result of 0 with no ramp between them, whatever size it claims.
  std::vector<std::string> expected{"restore-started", "begin", "restored Photos 0",
                                    "begin", "restored Music 0"};
  std::vector<std::string> one = WrittenFile("a.jpg");
  expected.insert(expected.end(), one.begin(), one.end());
  expected.push_back("restore-finished");
  EXPECT_EQ(Finish(), expected);
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"a.jpg"}));
  // The empty path tells the observer that nothing was written, although the result is 0; the
  // result alone does not mean that a file exists.
  EXPECT_EQ(results, (std::vector<std::pair<std::string, int32_t>>{
                         {"", 0}, {"", 0}, {(folder_ / "a.jpg").string(), 0}}));
}

// Where nothing can be written, every file reports failure and nothing is
// left behind.
TEST_F(RestoreControllerTest, NoFolderNoRoomOrNoFreeNameFails) {
  std::vector<std::pair<std::string, int32_t>> results;
  restore()->SetResultObserver(
      [&](const RecoverFileInfo*, int32_t result, const base::FilePath& written,
          ContentError why) {
        results.emplace_back(written.value(), result);
        // Nothing could be written: that is the reason given.
        EXPECT_EQ(result == 0 ? ContentError::kNone : ContentError::kNotWritten, why);
      });
  // Both files fail before their ramp. One has content and the other is empty, since the empty
  // file does not go through the reader and has to fail properly on its own.
  auto failed_twice = [this] {
    return std::vector<std::string>{"restore-started", "begin", "restored a.txt -1",
                                    "begin",           "restored e -1", "restore-finished"};
  };
  const std::vector<std::pair<std::string, int32_t>> nothing_written{{"", -1}, {"", -1}};

  // A folder that does not exist is not made.
  const fs::path missing = folder_ / "missing";
  restore()->SetFolderProvider([&] { return base::FilePath(missing.string()); });
  controller_->StartRestore({File(u"a.txt"), File(u"e", 0)});
  EXPECT_EQ(Finish(), failed_twice());
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(results, nothing_written);
  // The list is emptied after each part, so that the next comparison sees two entries and not
  // four.
  results.clear();

  // A folder that cannot be written: a read-only mount stops root as well.
  const fs::path readonly = folder_ / "readonly";
  fs::create_directories(readonly);
  // The mount is tried for root alone. Permission bits do not stop root from writing, so the
  // fallback below is of use just to other users; root without the mount fails the test.
  const bool mounted =
      geteuid() == 0 &&
      mount("none", readonly.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
  if (!mounted) {
    ASSERT_NE(geteuid(), 0u) << "a read-only tmpfs could not be mounted";
    fs::permissions(readonly, fs::perms::owner_read | fs::perms::owner_exec);
  }
  restore()->SetFolderProvider([&] { return base::FilePath(readonly.string()); });
  controller_->StartRestore({File(u"a.txt"), File(u"e", 0)});
  EXPECT_EQ(Finish(), failed_twice());
  EXPECT_TRUE(fs::is_empty(readonly));
  EXPECT_EQ(results, nothing_written);
  results.clear();
  if (mounted) {
    EXPECT_EQ(umount(readonly.c_str()), 0);
  }
  // The owner's rights come back here, because TearDown has to be able to remove the folder.
  fs::permissions(readonly, fs::perms::owner_all);

  // Every numbered name taken.
  restore()->SetFolderProvider([this] { return base::FilePath(folder_.string()); });
  // Number 0 is the plain name, so the loop takes "a.txt", "a (1).txt" and onward, and the same
  // for "e". With the range used up the restore must give up and not overwrite a file.
  for (const std::string& name : {std::string("a.txt"), std::string("e")}) {
    for (int n = 0; n < RestoreController::kMaxNumberedNames; ++n) {
      const fs::path taken = folder_ / RestoreController::NumberedName(name, n);
      ASSERT_TRUE(std::ofstream(taken).good()) << taken;
    }
  }
  // The count includes the "readonly" folder from the step before; comparing before and after
  // makes that harmless and would reveal a part file left behind.
  const size_t before = FolderNames().size();
  controller_->StartRestore({File(u"a.txt"), File(u"e", 0)});
  EXPECT_EQ(Finish(), failed_twice());
  EXPECT_EQ(FolderNames().size(), before);
  EXPECT_EQ(fs::file_size(folder_ / "a (9999).txt"), 0u);
  EXPECT_EQ(results, nothing_written);
}

// Under sudo or pkexec, restored files belong to the user who ran the program.
TEST_F(RestoreControllerTest, RestoredFilesGoToTheInvokingUser) {
  uid_t uid = 0;
  gid_t gid = 0;
  if (geteuid() != 0)
    GTEST_SKIP() << "files are given to another user only by root";
  if (!test_support::FindOtherUser(&uid, &gid))
    GTEST_SKIP() << "no user other than root on this machine";
  // Both variables are cleared first, so in each round just the one under test names the user.
  test_support::ScopedUnsetEnvironment environment({"SUDO_UID", "PKEXEC_UID"});
  for (const char* variable : {"SUDO_UID", "PKEXEC_UID"}) {
    SCOPED_TRACE(variable);
    setenv(variable, std::to_string(uid).c_str(), 1);
    controller_->StartRestore({File(u"a.txt"), File(u"e", 0)});
    Finish();
    for (const char* name : {"a.txt", "e"}) {
      struct stat st;
      // The empty file is checked as well as the written one, since it is made in another way.
      // lstat reads the entry itself and would not follow a link.
      ASSERT_EQ(lstat((folder_ / name).c_str(), &st), 0) << name;
      EXPECT_EQ(st.st_uid, uid) << name;
      EXPECT_EQ(st.st_gid, gid) << name;
    }
    unsetenv(variable);
    // Without a fresh folder the second round would write "a (1).txt" and the checks would look at
    // the first round's files.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
}

TEST_F(RestoreControllerTest, FilesAreNamedOnlyWhenWhole) {
  // While a file is written, its real name does not exist yet: it is written
  // under a hidden name in the restore folder.
  std::vector<std::set<std::string>> seen;
  // This runs on the restore thread inside the reader, once for each file, and |seen| is read
  // after that thread has ended.
  midway_ = [&](const fs::path& target) {
    EXPECT_EQ(target.parent_path(), folder_);
    EXPECT_TRUE(restore_parts::IsPartName(target.filename().string())) << target;
    seen.push_back(FolderNames());
  };
  controller_->StartRestore({File(u"a.txt"), File(u"a.txt")});
  Finish();
  ASSERT_EQ(seen.size(), 2u);
  // At the first file the folder holds nothing but the hidden part file. At the second it holds
  // the finished a.txt and a part file, and "a (1).txt" is not there yet.
  ASSERT_EQ(seen[0].size(), 1u);
  EXPECT_EQ(seen[0].begin()->front(), '.');
  EXPECT_EQ(seen[1].count("a.txt"), 1u);
  EXPECT_EQ(seen[1].size(), 2u);
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"a.txt", "a (1).txt"}));
  EXPECT_EQ(ReadAll(folder_ / "a (1).txt"), "content of a.txt");
}

TEST_F(RestoreControllerTest, NameTakenAtTheLastMomentGivesTheNextNumber) {
  // Somebody else creates the free names while the file is written.
  midway_ = [this](const fs::path&) {
    std::ofstream(folder_ / "a.txt") << "theirs";
    std::ofstream(folder_ / "a (1).txt") << "theirs too";
  };
  controller_->StartRestore({File(u"a.txt")});
  std::vector<std::string> expected{"restore-started"};
  std::vector<std::string> one = WrittenFile("a.txt");
  expected.insert(expected.end(), one.begin(), one.end());
  expected.push_back("restore-finished");
  EXPECT_EQ(Finish(), expected);
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"a.txt", "a (1).txt", "a (2).txt"}));
  EXPECT_EQ(ReadAll(folder_ / "a.txt"), "theirs");
  EXPECT_EQ(ReadAll(folder_ / "a (1).txt"), "theirs too");
  EXPECT_EQ(ReadAll(folder_ / "a (2).txt"), "content of a.txt");
}

TEST_F(RestoreControllerTest, EmptyListPostsNothingAndNullRecordsAreSkipped) {
  controller_->StartRestore({});
  EXPECT_TRUE(Finish().empty());
  controller_->StartRestore({nullptr});
  // A list that is not empty counts as a restore even if it holds nothing usable: it starts and
  // finishes, and the null entry gets no begin.
  EXPECT_EQ(Finish(), (std::vector<std::string>{"restore-started", "restore-finished"}));
}

TEST_F(RestoreControllerTest, StopTakesEffectBeforeTheNextFileAndNewStartRunsAll) {
  RecoverFileInfo* a = File(u"a");
  RecoverFileInfo* b = File(u"b");
  // Stop while the first file's result is being prepared.
  sleeper_.onSleep = [this](size_t index) {
    // Wait 0 comes before the file, so index 1 is the first wait of its ramp. The hook runs on the
    // restore thread, so StopRestore must not wait for that thread to end. File a is still
    // completed and b does not begin.
    if (index == 1)
      controller_->StopRestore();
  };
  controller_->StartRestore({a, b});
  std::vector<std::string> expected{"restore-started"};
  std::vector<std::string> one = WrittenFile("a");
  expected.insert(expected.end(), one.begin(), one.end());
  expected.push_back("restore-finished");
  EXPECT_EQ(Finish(), expected);
  sleeper_.onSleep = nullptr;

  fs::remove_all(folder_);
  fs::create_directories(folder_);
  controller_->StartRestore({a, b});
  std::vector<std::string> events = Finish();
  // The new start must forget the earlier stop; if it did not, one or both begins would be
  // missing.
  EXPECT_EQ(std::count(events.begin(), events.end(), "begin"), 2);
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"a", "b"}));
}

// Holds the restore thread in one of its pacing waits, as a real wait would
// (only its wake event ends it), and gives up after a long deadline.
class HoldingSleeper : public base::Sleeper {
 public:
  explicit HoldingSleeper(size_t holdAt) : holdAt_(holdAt) {}
  void Sleep(base::TimeDelta) override { Pause(nullptr); }
  // The result tells whether the wake event ended the wait; true means that the caller was asked
  // to stop.
  bool SleepUnless(base::TimeDelta, base::WaitableEvent* wake) override { return Pause(wake); }
  base::WaitableEvent held{true, false};
  std::atomic<bool> gaveUp{false};

 private:
  bool Pause(base::WaitableEvent* wake) {
    // Waits other than the chosen one return at once, but still report a wake event that is
    // already set. Without that, a stop would go unnoticed in the later waits.
    if (count_++ != holdAt_)
      return wake && wake->IsSignaled();
    // This tells the test that the thread has arrived, so the stop is given during the wait and
    // not before it.
    held.Signal();
    constexpr base::TimeDelta kGiveUp = base::TimeDelta::FromSeconds(20);
    // A plain Sleep has no wake event and waits on one that nobody signals. It therefore runs into
    // the deadline and sets |gaveUp|, which reveals a pacing wait that a stop cannot end.
    if ((wake ? wake : &never_)->TimedWait(kGiveUp))
      return true;
    gaveUp = true;
    return false;
  }
  const size_t holdAt_;
  std::atomic<size_t> count_{0};
  base::WaitableEvent never_{true, false};
};

// Leaving the program during a restore stops it at once: its waits end, the
// file being written is finished, nothing further begins.
TEST_F(RestoreControllerTest, StopEndsEveryPacingWaitAtOnce) {
  std::vector<std::string> oneFile{"restore-started"};
  std::vector<std::string> a = WrittenFile("a");
  oneFile.insert(oneFile.end(), a.begin(), a.end());
  oneFile.push_back("restore-finished");
  struct Case {
    const char* what;
    size_t holdAt;
    std::vector<std::string> events;
  };
  // The numbers count the waits: 0 before the file, 1 the first of its ramp, 102 the one after it.
  // A stop at 0 lets no file begin. A stop at 1 still gives the whole ramp and the result, with
  // the remaining steps no longer paced.
  const Case cases[] = {
      {"the wait before the first file", 0, {"restore-started", "restore-finished"}},
      {"the first file's ramp", 1, oneFile},
      {"the wait after the first file", 102, oneFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HoldingSleeper holding(c.holdAt);
    // This hides the fixture's sleeper for one case. |holding| may go at the end of the round,
    // because StopWorkers has ended the thread that used it.
    base::ScopedSleeperOverride hold(&holding);
    controller_->StartRestore({File(u"a"), File(u"b")});
    ASSERT_TRUE(holding.held.TimedWait(base::TimeDelta::FromSeconds(30)));
    controller_->StopWorkers();
    EXPECT_FALSE(restore()->IsRunning());
    // A restore that ended because the hold ran out would give the same events, so this check is
    // what proves that the stop woke it.
    EXPECT_FALSE(holding.gaveUp.load());
    EXPECT_EQ(Finish(), c.events);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
}

// The caller learns whether a restore began: its window waits for its events.
TEST_F(RestoreControllerTest, StartTellsWhetherARestoreBegan) {
  EXPECT_EQ(controller_->StartRestore({}), -1);
  EXPECT_FALSE(restore()->IsRunning());
  EXPECT_TRUE(Finish().empty());
  EXPECT_EQ(controller_->StartRestore({File(u"a")}), 0);
  const std::vector<std::string> events = Finish();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "restore-started");
  EXPECT_EQ(events.back(), "restore-finished");
  // Without its restore engine nothing can begin.
  RecoverController bare;
  EXPECT_EQ(bare.StartRestore({File(u"a")}), -1);
}

// The user leaves the scan while its files are restored: the records stay
// until the restore has ended, then they go.
TEST_F(RestoreControllerTest, ARestoreKeepsAClearedScansRecordsUntilItEnds) {
  ScanResultStore* store = ScanResultStore::GetInstance();
  PartitionerInfo volume;
  const size_t live = ScanResultStore::LiveOwnedRecords();
  std::vector<RecoverFileInfo*> files;
  for (const char16_t* name : {u"a.txt", u"b.txt"}) {
    // The records are adopted by the store and not made with File(), whose records belong to the
    // fixture and would not show in the live count.
    auto* file = new RecoverFileInfo();
    file->fileName = name;
    file->dataSize = 100;
    store->AdoptFile(&volume, file);
    files.push_back(file);
  }
  base::WaitableEvent held(true, false);
  base::WaitableEvent release(true, false);
  // The first wait comes before the first file, so the thread stops there with nothing read yet.
  // |held| reports that it arrived, |release| lets it go on after the test has cleared the store.
  sleeper_.onSleep = [&](size_t index) {
    if (index != 0)
      return;
    held.Signal();
    release.Wait();
  };
  controller_->StartRestore(files);
  ASSERT_TRUE(held.TimedWait(base::TimeDelta::FromSeconds(30)));
  store->Clear();
  // Clear has emptied the lists, but the running restore still holds both records. Without that
  // hold it would go on to read freed memory.
  EXPECT_EQ(ScanResultStore::LiveOwnedRecords(), live + 2);
  release.Signal();
  const std::vector<std::string> events = Finish();
  EXPECT_EQ(std::count(events.begin(), events.end(), "restored b.txt 0"), 1);
  EXPECT_EQ(ReadAll(folder_ / "b.txt"), "content of b.txt");
  // The hold ends with the restore, so the last user frees the records and no second Clear is
  // needed.
  EXPECT_EQ(ScanResultStore::LiveOwnedRecords(), live);
}

// A restore whose thread cannot start (no room for its stack) holds no
// records: those of a scan cleared afterwards go at once.
TEST_F(RestoreControllerTest, ARestoreThatCannotStartKeepsNoRecords) {
  if (!TOLVANE_ADDRESS_LIMIT_WORKS)
    GTEST_SKIP() << "no address-space limit under the address sanitizer";
  ScanResultStore* store = ScanResultStore::GetInstance();
  PartitionerInfo volume;
  const size_t live = ScanResultStore::LiveOwnedRecords();
  std::vector<RecoverFileInfo*> files;
  for (const char16_t* name : {u"a.txt", u"b.txt"}) {
    auto* file = new RecoverFileInfo();
    file->fileName = name;
    file->dataSize = 100;
    store->AdoptFile(&volume, file);
    files.push_back(file);
  }
  const int result = test_support::RunWithAddressHeadroom(1 << 20, [&] {
    // Stacks of threads that ended are kept for reuse; none is this large.
    pthread_attr_t attr;
    // The default stack becomes 64 MiB while the headroom is 1 MiB, so a new thread finds no room
    // for it.
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, size_t{64} << 20) != 0 ||
        pthread_setattr_default_np(&attr) != 0)
      return 12;
    // The hold on the records must be given up when the thread fails to start. Otherwise the Clear
    // that follows would free nothing and the result would be 11.
    if (restore()->Start(files))
      return 10;
    store->Clear();
    return ScanResultStore::LiveOwnedRecords() == live ? 0 : 11;
  });
  EXPECT_EQ(result, 0) << "10: the thread started; 11: the records were kept; 12: no stack size";
  store->Clear();
  EXPECT_EQ(ScanResultStore::LiveOwnedRecords(), live);
}

TEST_F(RestoreControllerTest, SecondRestoreRunsAfterTheFirst) {
  // The two starts follow each other without Finish between them, so the second comes while the
  // first may still be running. It must wait its turn: b's events may not mix with a's.
  controller_->StartRestore({File(u"a")});
  controller_->StartRestore({File(u"b")});
  std::vector<std::string> events = Finish();
  // The main window gets both started events; the progress window gets the
  // first restore whole, then the second.
  std::vector<std::string> expected{"restore-started", "restore-started"};
  for (const char* name : {"a", "b"}) {
    std::vector<std::string> one = WrittenFile(name);
    expected.insert(expected.end(), one.begin(), one.end());
    expected.push_back("restore-finished");
  }
  EXPECT_EQ(events, expected);
}

TEST_F(RestoreControllerTest, PartFilesLeftByAKilledRestoreAreRemovedAtTheNext) {
  const std::string stale = ".restoring-0123456789abcdef.part";
  const fs::path outside = folder_.parent_path() / (folder_.filename().string() + "_outside");
  std::ofstream(outside) << "not ours";
  // A name is a part file's when it is ".restoring-", 16 lower-case hex digits and ".part", with
  // nothing before or after. Upper-case digits, 15 digits, an added ".txt" and a leading "x" each
  // miss that and stay. A folder or a link stays even when its name fits.
  struct Case {
    std::string name;
    enum { kFile, kFolder, kLink } kind;
    bool removed;
  } cases[] = {
      {stale, Case::kFile, true},
      {".restoring-fedcba9876543210.part", Case::kFile, true},
      {".restoring-0123456789ABCDEF.part", Case::kFile, false},
      {".restoring-0123456789abcde.part", Case::kFile, false},
      {".restoring-0123456789abcdef.part.txt", Case::kFile, false},
      {"x.restoring-0123456789abcdef.part", Case::kFile, false},
      {".restoring-1111111111111111.part", Case::kFolder, false},
      {".restoring-2222222222222222.part", Case::kLink, false},
  };
  for (const Case& c : cases) {
    if (c.kind == Case::kFile)
      std::ofstream(folder_ / c.name) << "half";
    else if (c.kind == Case::kFolder)
      fs::create_directory(folder_ / c.name);
    else
      fs::create_symlink(outside, folder_ / c.name);
  }
  // Root: a part file of another user is left alone.
  uid_t uid = 0;
  gid_t gid = 0;
  // Giving a file to another user takes root, so this part is left out for other accounts, and
  // also when no second user is found.
  const bool otherUser = geteuid() == 0 && test_support::FindOtherUser(&uid, &gid);
  const std::string theirs = ".restoring-3333333333333333.part";
  if (otherUser) {
    std::ofstream(folder_ / theirs) << "theirs";
    ASSERT_EQ(chown((folder_ / theirs).c_str(), uid, gid), 0);
  }

  controller_->StartRestore({File(u"a.txt")});
  Finish();
  // The entry itself is looked at and a link is not followed, so the link counts as present
  // whatever its target is.
  for (const Case& c : cases)
    EXPECT_EQ(fs::exists(fs::symlink_status(folder_ / c.name)), !c.removed) << c.name;
  // The link fits the name pattern, but neither it nor the file it points to may be touched by the
  // removal.
  EXPECT_EQ(ReadAll(outside), "not ours");
  EXPECT_EQ(ReadAll(folder_ / "a.txt"), "content of a.txt");
  if (otherUser) {
    EXPECT_TRUE(fs::exists(folder_ / theirs));
  }
  fs::remove(outside);
}

TEST_F(RestoreControllerTest, APartFileIsKeptWhileARestoreWritesInTheFolder) {
  const fs::path part = folder_ / ".restoring-0123456789abcdef.part";
  std::ofstream(part) << "being written";
  {
    // Another restore is writing in the folder.
    restore_parts::FolderWriteLock writer(base::FilePath(folder_.string()));
    // The lock keeps this restore from removing part files but not from writing: Finish returns
    // while the lock is still held, so one writer does not block another.
    controller_->StartRestore({File(u"a.txt")});
    Finish();
    EXPECT_TRUE(fs::exists(part));
    EXPECT_EQ(ReadAll(folder_ / "a.txt"), "content of a.txt");
  }
  // The block has ended and the lock is free, so this restore may remove the part file that the
  // one before had to leave.
  controller_->StartRestore({File(u"b.txt")});
  Finish();
  EXPECT_FALSE(fs::exists(part));
  EXPECT_EQ(FolderNames(), (std::set<std::string>{"a.txt", "b.txt"}));
}

TEST(RestoreNamesTest, SafeFileNameKeepsOneComponent) {
  // 300 letters and ".jpg" are cut to 243 + 4 = 247 bytes, with the extension kept. The 300 bytes
  // of Han text are cut to 246, which is 82 whole characters, because 247 would split one. A
  // number such as " (9999)" adds 7 bytes and still stays below the 255 that Linux file systems
  // commonly allow.
  const std::string longStem(300, 'x');
  const std::string han = "\xE6\xB1\x89";  // one character, three bytes
  std::string longHan;
  for (int i = 0; i < 100; ++i)
    longHan += han;
  struct Case {
    std::u16string name;
    std::string safe;
  };
  // Dots are replaced just when the whole name is "." or ".."; inside a longer name they stay, as
  // the slashes are gone. The name with a zero in it is built with its length, since it would
  // otherwise end at the zero. U+0080 stays because it is tested as a character, not by its UTF-8
  // bytes.
  const Case cases[] = {
      {u"", ""},
      {u"photo.jpg", "photo.jpg"},
      {u"../../etc/passwd", ".._.._etc_passwd"},
      {u"a\\b/c", "a_b_c"},
      {u".", "_"},
      {u"..", "__"},
      {std::u16string(u"a\0b", 3), "a_b"},
      // Control characters from the disk never reach a name.
      {u"a\x1B[31mb\nc.txt", "a_[31mb_c.txt"},
      {u"\x01\x1F\x7F", "___"},
      {u"tab\there\r", "tab_here_"},
      {u"\x80\u00A0ok", "\xC2\x80\xC2\xA0ok"},  // not control bytes of UTF-8
      {base::UTF8ToUTF16(longStem + ".jpg"), std::string(243, 'x') + ".jpg"},
      {base::UTF8ToUTF16(longHan), longHan.substr(0, 246)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.safe);
    EXPECT_EQ(RestoreController::SafeFileName(c.name), c.safe);
  }
  // The number goes before the last extension, so "a.tar.gz" becomes "a.tar (2).gz". A dot at the
  // very start does not open an extension, and number 0 leaves the name as it is.
  EXPECT_EQ(RestoreController::NumberedName("a.tar.gz", 2), "a.tar (2).gz");
  EXPECT_EQ(RestoreController::NumberedName(".profile", 1), ".profile (1)");
  EXPECT_EQ(RestoreController::NumberedName("notes", 3), "notes (3)");
  EXPECT_EQ(RestoreController::NumberedName("notes.txt", 0), "notes.txt");
}

}  // namespace
}  // namespace controller_test
