/*
 * Drives a recover controller by raising its scan and restore events by hand, and checks which
 * observer hears them, which found files are kept and in what form. No engine is set up here, so
 * StartScan merely stores the request that OnFileFound then filters by; without that call a found
 * file is not kept. Kept files land in the ScanResultStore singleton, whose lists, ticks and
 * ownership of records are tested on their own as well. The tests share no store: an at-exit
 * manager in each of them ends the singletons it saw created. Live records are therefore compared
 * with a count taken at the start of a test.
 */
#include "controller/RecoverController.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "base/at_exit.h"
#include "base/path_service.h"
#include "controller_test_util.h"
#include "dui/ScanParams.h"
#include "fake_modeler.h"
#include "gtest/gtest.h"
#include "model/FileExtensionManager.h"
#include "model/FoundFileFilter.h"
#include "model/PartitionerManager.h"
#include "model/ScanResultStore.h"
#include "model/VolumePathMapping.h"
#include "platform/special_folders.h"
#include "tests/support/scoped_environment.h"

namespace controller_test {
namespace {

namespace fs = std::filesystem;

class RecoverControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    volume_.SetName(u"C:");
    volume_.SetRootPath(u"C:\\");
    const char kTable[] =
        "<Format><Image><Ext>jpg</Ext></Image><Audio><Ext>mp3</Ext></Audio></Format>";
    // The size leaves out the literal's closing zero, which is not part of the XML. The filter
    // cases rely on this table: type 1 matches its Image entry jpg, type 2 its Audio entry mp3.
    ASSERT_TRUE(FileExtensionManager::GetInstance()->ParseXml(kTable, sizeof(kTable) - 1));
  }

  // A reader's record: folder relative to the root, extension with its dot.
  RecoverFileInfo* Found(const std::u16string& folder, const std::u16string& name) {
    // The caller gives the record away by passing it to OnFileFound and must not delete it. The
    // last dot counts here: "a.tar.gz" gets ".gz", and "noext" keeps an empty extension.
    auto* file = new RecoverFileInfo();
    file->fileFullPath = folder;
    file->fileName = name;
    size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos)
      file->fileExt = name.substr(dot);
    return file;
  }

  // Declared first and so destroyed last: the singletons used by the tests and by the members
  // below are created under it and outlive those members.
  base::ShadowingAtExitManager atExit_;
  PartitionerInfo volume_;
  RecoverController controller_;
  RecordingObserver mainWindow_;
  RecordingObserver progressWindow_;
};

TEST_F(RecoverControllerTest, EventsReachTheirObserver) {
  struct Case {
    const char* what;
    std::function<void(RecoverController&)> raise;
    std::vector<std::string> mainWindow;
    std::vector<std::string> progressWindow;
  };
  // The scan observer also gets "restore started", while the other restore events go to the
  // restore observer. A progress of 12.5 is recorded as 12.
  const Case cases[] = {
      {"scan started", [](RecoverController& c) { c.OnScanStarted(); }, {"scan-started"}, {}},
      {"scan event", [](RecoverController& c) { c.OnScanEvent(1, 42); }, {"event 42"}, {}},
      {"scan finished", [](RecoverController& c) { c.OnScanFinished(); }, {"scan-finished"}, {}},
      {"scan stopped", [](RecoverController& c) { c.OnScanStopped(); }, {"scan-stopped"}, {}},
      {"progress", [](RecoverController& c) { c.OnScanProgress(12.5, 3); }, {"progress 12 3"}, {}},
      {"restore started", [](RecoverController& c) { c.OnRestoreStarted(); },
       {"restore-started"}, {}},
      {"file begin", [](RecoverController& c) { c.OnRestoreFileBegin(); }, {}, {"begin"}},
      {"restore progress", [](RecoverController& c) { c.OnRestoreProgress(u"a", 100, 7); }, {},
       {"ramp a 7/100"}},
      {"restored", [](RecoverController& c) { c.OnFileRestored(u"a", -1); }, {},
       {"restored a -1"}},
      {"restore finished", [](RecoverController& c) { c.OnRestoreFinished(); }, {},
       {"restore-finished"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without observers every event is dropped.
    controller_.SetScanObserver(nullptr);
    controller_.SetRestoreObserver(nullptr);
    c.raise(controller_);
    controller_.SetScanObserver(&mainWindow_);
    controller_.SetRestoreObserver(&progressWindow_);
    c.raise(controller_);
    // The lists must match exactly. An event that was held back while no observer was set, and
    // handed over later, would show up here as a second entry.
    EXPECT_EQ(mainWindow_.events, c.mainWindow);
    EXPECT_EQ(progressWindow_.events, c.progressWindow);
    // Both recorders serve all the cases, so what one case left would be counted in the next.
    mainWindow_.events.clear();
    progressWindow_.events.clear();
  }
}

TEST_F(RecoverControllerTest, FoundFilesAreCompletedAndFiltered) {
  struct Case {
    int scope;
    int fileType;
    std::u16string folder;
    std::u16string name;
    bool kept;
  };
  // Type 0 takes any name, type 6 takes the name without extension but not a jpg, and types -1 and
  // 7 take nothing. Scope 2 wants a recycle folder directly below the root, in any letter case, so
  // "Users\$RECYCLE.BIN\" fails. Type and scope must both agree: a.txt in the recycle folder is
  // dropped when type 1 is asked for. Scope 3 drops its file even with type 0.
  const Case cases[] = {
      {0, 0, u"dir\\", u"a.txt", true},
      {0, 1, u"", u"A.JPG", true},
      {0, 1, u"", u"a.txt", false},
      {0, 2, u"", u"song.mp3", true},
      {0, 6, u"", u"noext", true},
      {0, 1, u"", u"noext", false},
      {0, 6, u"", u"a.jpg", false},
      {0, -1, u"", u"a.jpg", false},
      {0, 7, u"", u"a.jpg", false},
      {2, 0, u"$Recycle.Bin\\S-1-5\\", u"a.txt", true},
      {2, 0, u"recycler\\", u"a.txt", true},
      {2, 0, u"RECYCLED\\", u"a.txt", true},
      {2, 0, u"Users\\$RECYCLE.BIN\\", u"a.txt", false},
      {2, 1, u"$RECYCLE.BIN\\", u"a.txt", false},
      {3, 0, u"", u"a.txt", false},
  };
  controller_.SetScanObserver(&mainWindow_);
  ScanParams params;
  ScanResultStore* store = ScanResultStore::GetInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    params.scope = c.scope;
    params.fileType = c.fileType;
    // StartScan keeps the request; no scan controller exists, so nothing runs.
    ASSERT_TRUE(controller_.StartScan({&volume_}, &params));
    // The store is not cleared between the cases, so the growth is compared and not the total.
    size_t before = store->GetFileCount();
    RecoverFileInfo* file = Found(c.folder, c.name);
    controller_.OnFileFound(&volume_, file);
    EXPECT_EQ(store->GetFileCount(), before + (c.kept ? 1 : 0));
    EXPECT_EQ(mainWindow_.events.size(), c.kept ? 1u : 0u);
    // A dropped record has been freed by now, so |file| may be read only when it was kept.
    if (c.kept) {
      EXPECT_EQ(file->partitionName, u"C:");
      EXPECT_EQ(file->fileFullPath, u"C:\\" + c.folder);
      // The store lists the very record it was given and not a copy, so changes made through
      // |file| are seen there too.
      EXPECT_EQ(store->GetAllFiles().back(), file);
    }
    mainWindow_.events.clear();
  }
}

TEST_F(RecoverControllerTest, ExtensionKeepsTheTextAfterItsFirstDot) {
  ScanParams params;
  params.fileType = 0;
  ASSERT_TRUE(controller_.StartScan({&volume_}, &params));
  // One leading dot is removed and later ones stay: ".tar.gz" becomes "tar.gz". Text without a
  // dot, and empty text, pass unchanged.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u".gz", u"gz"}, {u".tar.gz", u"tar.gz"}, {u"", u""}, {u"JPG", u"JPG"}};
  for (const auto& [ext, bare] : cases) {
    auto* file = new RecoverFileInfo();
    file->fileName = u"x";
    file->fileExt = ext;
    controller_.OnFileFound(&volume_, file);
    EXPECT_EQ(file->fileExt, bare);
  }
}

TEST_F(RecoverControllerTest, WithoutRequestNothingIsKept) {
  controller_.SetScanObserver(&mainWindow_);
  controller_.OnFileFound(&volume_, Found(u"", u"a.txt"));
  EXPECT_EQ(ScanResultStore::GetInstance()->GetFileCount(), 0u);
  EXPECT_TRUE(mainWindow_.events.empty());
}

TEST_F(RecoverControllerTest, ScopeOfTheDesktopFolders) {
  // The folder is made in the build tree because the test needs one that lies on the volume
  // mounted at /; a temporary folder is often a mount of its own.
  const fs::path base = fs::path(TOLVANE_SOURCE_DIR) / "build" /
                        ("desktop_test_" + std::to_string(getpid()));
  fs::create_directories(base / "Common");
  fs::create_directories(base / "Mine");
  base::FilePath common((base / "Common").string());
  base::FilePath mine((base / "Mine").string());
  const std::u16string commonForm = ToVolumePath(common);
  const std::u16string mineForm = ToVolumePath(mine);
  if (commonForm.empty() || mineForm.empty()) {
    // The skip below returns from the test, so the folders have to be removed before it.
    fs::remove_all(base);
    GTEST_SKIP() << "the build folder is not on the volume mounted at /";
  }
  EXPECT_EQ(commonForm.substr(0, 3), u"C:\\");

  plat::RegisterSpecialFolderProvider();
  // This override lasts for both blocks below, while the common desktop is replaced separately in
  // each of them.
  base::ScopedPathOverride userDesktop(plat::DIR_USER_DESKTOP, mine);
  {
    base::ScopedPathOverride commonDesktop(plat::DIR_COMMON_DESKTOP, common);
    EXPECT_TRUE(IsUnderDesktop(commonForm + u"\\a\\"));
    EXPECT_TRUE(IsUnderDesktop(mineForm + u"\\"));
    // A plain prefix test that ignores letter case.
    EXPECT_TRUE(IsUnderDesktop(commonForm + u"X\\"));
    std::u16string lower = mineForm;
    // Adding 32 turns the letters A to Z into a to z; other characters are left as they are.
    for (auto& ch : lower)
      ch = (ch >= u'A' && ch <= u'Z') ? static_cast<char16_t>(ch + 32) : ch;
    EXPECT_TRUE(IsUnderDesktop(lower + u"\\"));
    EXPECT_FALSE(IsUnderDesktop(u"C:\\elsewhere\\"));
    EXPECT_FALSE(IsUnderDesktop(u""));
  }
  {
    // Without the common desktop folder the user's one still counts.
    base::ScopedPathOverride commonDesktop(plat::DIR_COMMON_DESKTOP,
                                           base::FilePath((base / "missing").string()));
    EXPECT_TRUE(IsUnderDesktop(mineForm + u"\\"));
    EXPECT_FALSE(IsUnderDesktop(commonForm + u"\\"));
    // Neither folder: nothing is on a desktop.
    base::ScopedPathOverride noUserDesktop(plat::DIR_USER_DESKTOP,
                                           base::FilePath((base / "gone").string()));
    // The inner override hides the outer one, so the folder that still counted a moment ago no
    // longer does, although it exists on the disk.
    EXPECT_FALSE(IsUnderDesktop(mineForm + u"\\"));
  }
  fs::remove_all(base);
}

TEST_F(RecoverControllerTest, ScopeOfTheInvokingUsersOwnDesktop) {
  // The real folders, as an account sees them: its XDG desktop, and the
  // system's desktop for all users, which Linux systems mostly lack.
  const fs::path home = fs::path(TOLVANE_SOURCE_DIR) / "build" /
                        ("desktop_home_" + std::to_string(getpid()));
  fs::create_directories(home / ".config");
  fs::create_directories(home / "Desktop");
  fs::create_directories(home / "桌面");
  // Both forms are worked out while the folders exist. They are kept as text, so the test can
  // still ask about one of them after its folder has been removed.
  const std::u16string plainForm = ToVolumePath(base::FilePath((home / "Desktop").string()));
  const std::u16string namedForm = ToVolumePath(base::FilePath((home / "桌面").string()));
  if (plainForm.empty() || namedForm.empty()) {
    fs::remove_all(home);
    GTEST_SKIP() << "the build folder is not on the volume mounted at /";
  }
  // These variables could lead the lookup to the real account's folders. HOME is set again only
  // after this, since the object would clear it.
  test_support::ScopedUnsetEnvironment env(
      {"HOME", "XDG_CONFIG_HOME", "PKEXEC_UID", "SUDO_UID"});
  setenv("HOME", home.c_str(), 1);

  // The default desktop folder of an account without user-dirs.dirs.
  EXPECT_TRUE(IsUnderDesktop(plainForm + u"\\a\\"));
  EXPECT_FALSE(IsUnderDesktop(namedForm + u"\\a\\"));
  // The one that user-dirs.dirs names.
  {
    // The block closes the file, so its text is on disk before the next lookup reads it.
    std::ofstream dirs(home / ".config" / "user-dirs.dirs");
    dirs << "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n";
  }
  // The same process now gives the opposite answers, so the desktop folder is looked up anew at
  // each question and not remembered from the first one.
  EXPECT_TRUE(IsUnderDesktop(namedForm + u"\\a\\"));
  EXPECT_FALSE(IsUnderDesktop(plainForm + u"\\a\\"));
  // A desktop folder that is not there keeps nothing.
  fs::remove(home / "桌面");
  EXPECT_FALSE(IsUnderDesktop(namedForm + u"\\a\\"));
  fs::remove_all(home);
}

TEST_F(RecoverControllerTest, AddFoundFileStoresImportedRecordsUnchanged) {
  controller_.SetScanObserver(&mainWindow_);
  auto make = [] {
    auto* imported = new RecoverFileInfo();
    imported->fileFullPath = u"E:\\old\\";
    imported->fileName = u"x.jpg";
    imported->fileExt = u"jpg";
    return imported;
  };
  // The counter is static and may not start at zero, so the test compares with this value: a freed
  // record brings it back, a kept one gives one more.
  const size_t live = ScanResultStore::LiveOwnedRecords();
  // Without a volume it is not kept (and freed).
  controller_.AddFoundFile(nullptr, make());
  EXPECT_EQ(ScanResultStore::GetInstance()->GetFileCount(), 0u);
  EXPECT_EQ(ScanResultStore::LiveOwnedRecords(), live);
  // No request at all: the unfiltered add still keeps and shows it.
  RecoverFileInfo* imported = make();
  controller_.AddFoundFile(&volume_, imported);
  EXPECT_EQ(ScanResultStore::GetInstance()->GetFileCount(), 1u);
  EXPECT_EQ(ScanResultStore::LiveOwnedRecords(), live + 1);
  // The volume is C:, yet the record keeps its E: folder. OnFileFound would have put the volume's
  // root in front and required a request.
  EXPECT_EQ(imported->fileFullPath, u"E:\\old\\");
  EXPECT_EQ(imported->fileExt, u"jpg");
  EXPECT_EQ(mainWindow_.events, std::vector<std::string>{"file E:\\old\\x.jpg"});
  ScanResultStore::GetInstance()->Clear();
}

TEST_F(RecoverControllerTest, FindModelerComparesTheExactName) {
  EXPECT_EQ(controller_.FindModeler(u"AbstractFileSystemModeler"), nullptr);
  FakeModeler::Counters counters;
  auto* modeler = new FakeModeler({}, &counters);
  // Adding null must leave the list usable: the search below still finds the modeler added after
  // it.
  controller_.AddModeler(nullptr);
  controller_.AddModeler(modeler);
  EXPECT_EQ(controller_.FindModeler(u"AbstractFileSystemModeler"), modeler);
  EXPECT_EQ(controller_.FindModeler(u"abstractfilesystemmodeler"), nullptr);
  // The list owns its modelers. |counters| is declared before the modeler is made and is still
  // alive when the deletion is counted in it.
  controller_.DeleteModelers();
  EXPECT_EQ(counters.deleted.load(), 1);
  EXPECT_EQ(controller_.FindModeler(u"AbstractFileSystemModeler"), nullptr);
}

// Controllers are deleted through their base.
static_assert(std::has_virtual_destructor_v<Controller>);

TEST(ScanResultStoreTest, ListsTicksAndSearchResults) {
  base::ShadowingAtExitManager atExit;
  ScanResultStore* store = ScanResultStore::GetInstance();
  PartitionerInfo c;
  PartitionerInfo d;
  // These records live on the stack. That works because AddFile lists a record without taking it
  // over; AdoptFile would make the store delete it.
  RecoverFileInfo a;
  RecoverFileInfo b;
  RecoverFileInfo x;

  // Either missing half, volume or record, makes the call do nothing.
  store->AddFile(nullptr, &a);
  store->AddFile(&c, nullptr);
  EXPECT_EQ(store->GetFileCount(), 0u);
  store->AddFile(&c, &a);
  store->AddFile(&c, &b);
  ASSERT_NE(store->FindPartitionFiles(&c), nullptr);
  EXPECT_EQ(*store->FindPartitionFiles(&c), (ScanResultStore::FileList{&a, &b}));
  EXPECT_EQ(store->FindPartitionFiles(&d), nullptr);

  // The search results stay when there is nothing to reset them to.
  store->AddSearchResult(&x);
  store->ResetSearchResults();
  // Two files are listed, so the reset replaces x by them, in the order they were added. At the
  // end of this test the list of files is empty and the same call leaves x in place.
  EXPECT_EQ(store->GetSearchResults(), (ScanResultStore::FileList{&a, &b}));

  store->CheckFile(&a);
  store->CheckFile(&b);
  // Ticking a second time adds nothing: one untick further down is enough to remove the file and
  // leave b alone.
  store->CheckFile(&a);
  store->UncheckFile(nullptr);
  EXPECT_TRUE(store->IsChecked(&a));
  EXPECT_FALSE(store->IsChecked(nullptr));
  store->UncheckFile(&a);
  EXPECT_EQ(store->GetCheckedFiles(), ScanResultStore::FileList{&b});
  store->UncheckFile(&b);
  EXPECT_EQ(store->GetCheckedCount(), 0u);

  store->CheckAll();
  store->Clear();
  EXPECT_EQ(store->GetFileCount(), 0u);
  EXPECT_EQ(store->FindPartitionFiles(&c), nullptr);
  // Clear empties the file lists but leaves the ticks of records that the store does not own.
  // Whoever wants those gone calls ClearChecked.
  EXPECT_EQ(store->GetCheckedFiles(), (ScanResultStore::FileList{&a, &b}));
  store->ClearSearchResults();
  store->AddSearchResult(&x);
  store->ResetSearchResults();
  EXPECT_EQ(store->GetSearchResults(), ScanResultStore::FileList{&x});
}

// A scan's records go when the user leaves the scan, once the workers that
// still read them let go; records the store does not own stay.
TEST(ScanResultStoreTest, ClearedRecordsAreFreedOnceTheirHoldersLetGo) {
  base::ShadowingAtExitManager atExit;
  ScanResultStore* store = ScanResultStore::GetInstance();
  PartitionerInfo c;
  RecoverFileInfo notOwned;
  const size_t live = ScanResultStore::LiveOwnedRecords();

  // Three scans in one run; the second one's records are still read by a
  // worker when the user goes home.
  std::shared_ptr<const void> worker;
  for (int scan = 0; scan < 3; ++scan) {
    SCOPED_TRACE(scan);
    std::vector<RecoverFileInfo*> files;
    for (int i = 0; i < 4; ++i) {
      files.push_back(new RecoverFileInfo());
      store->AdoptFile(&c, files.back());
    }
    store->AddFile(&c, &notOwned);
    store->CheckFile(files[0]);
    store->CheckFile(&notOwned);
    store->ResetSearchResults();
    // The count above |live| runs 4, 4, 8: in the third round the four records held by the worker
    // are still there beside the four new ones.
    EXPECT_EQ(ScanResultStore::LiveOwnedRecords(), live + 4 + (scan == 2 ? 4 : 0));
    if (scan == 1)
      worker = store->HoldRecords();
    store->Clear();
    // The lists keep nothing that was freed.
    EXPECT_EQ(store->GetCheckedFiles(), ScanResultStore::FileList{&notOwned});
    // The record may already be freed, so its pointer is just compared here and must not be
    // followed.
    EXPECT_FALSE(store->IsChecked(files[0]));
    EXPECT_EQ(store->GetSearchResults(), ScanResultStore::FileList{&notOwned});
    // After Clear the count above |live| is 0, 4, 4. The hold was taken before the second Clear
    // and covers that scan's records, so the third scan's four go at once.
    EXPECT_EQ(ScanResultStore::LiveOwnedRecords(), live + (scan >= 1 ? 4 : 0));
    // The record that is not owned stays in both lists after Clear; they are emptied so that the
    // next round starts without it.
    store->ClearChecked();
    store->ClearSearchResults();
  }
  worker.reset();
  EXPECT_EQ(ScanResultStore::LiveOwnedRecords(), live);

  // A record without a volume is not kept.
  store->AdoptFile(nullptr, new RecoverFileInfo());
  EXPECT_EQ(ScanResultStore::LiveOwnedRecords(), live);
  // What the store still owns goes with it at the end.
  store->AdoptFile(&c, new RecoverFileInfo());
  EXPECT_EQ(ScanResultStore::LiveOwnedRecords(), live + 1);
}

TEST_F(RecoverControllerTest, FoundFilesBelongToTheStoreUntilHome) {
  ScanParams params;
  params.fileType = 1;
  ASSERT_TRUE(controller_.StartScan({&volume_}, &params));
  const size_t live = ScanResultStore::LiveOwnedRecords();
  controller_.OnFileFound(&volume_, Found(u"", u"a.jpg"));
  controller_.OnFileFound(&volume_, Found(u"", u"b.txt"));  // dropped at once
  controller_.OnFileFound(nullptr, Found(u"", u"c.jpg"));   // no volume: not kept
  // Three records were handed over and one is left: the wrong type and the missing volume both end
  // in the record being freed, not just left out of the list.
  EXPECT_EQ(ScanResultStore::LiveOwnedRecords(), live + 1);
  ScanResultStore::GetInstance()->Clear();
  EXPECT_EQ(ScanResultStore::LiveOwnedRecords(), live);
}

}  // namespace
}  // namespace controller_test
