/*
 * Builds what a result-page test needs: a disk image with deleted files, a user folder under
 * |work_|, and the key, extension table and restore folder the program reads. SetUp() brings up
 * the main window fixture before the profile and the singletons that depend on it. ScanVolumeD()
 * or AddFoundFile() then supplies files, and Settle() moves queued ones into the page. The list
 * helpers reach a row's file through the RecoverFileInfo pointer in the row's tag. TearDown()
 * empties the store and the queue, which are process-wide and would carry files into the next
 * test.
 */
#include "result_window_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/base_paths.h"
#include "base/strings/utf_string_conversions.h"
#include "controller/RecoverController.h"
#include "controller/RestoreController.h"
#include "controller/ScanController.h"
#include "dui/DisplayListUI.h"
#include "dui/FoundFileQueue.h"
#include "dui/ResultTreeModel.h"
#include "dui/VesterlyFrame.h"
#include "dui/WidgetFactory.h"
#include "dui/WizardModeResultWidget.h"
#include "model/ContentCipher.h"
#include "model/FileExtensionManager.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileUtil.h"
#include "model/ScanResultStore.h"
#include "Profile/ProfileService.h"
#include "tests/support/run_program.h"
#include "uibase/option.h"

namespace windows_test {

namespace fs = std::filesystem;

namespace {

// Works on the UTF-8 bytes: every byte of a multi-byte character is 0x80 or above, so a byte equal
// to '\\' is a real separator.
std::string Slashed(const base::string16& path) {
  std::string text = base::UTF16ToUTF8(path);
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

// Bytes outside A-Z stay as they are, so UTF-8 names survive and the locale plays no part.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A file that cannot be opened gives "", the same as an empty one, so a caller cannot tell the two
// apart.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

ResultWindowTest::ResultWindowTest() = default;
ResultWindowTest::~ResultWindowTest() = default;

void ResultWindowTest::MakeMachine() {
  image_ = work_ + "/image";
  std::vector<std::string> make =
      ntfs_ ? std::vector<std::string>{"bash", TOLVANE_SOURCE_DIR "/tests/fixtures/make_ntfs_image.sh",
                                       image_}
            : std::vector<std::string>{"bash", TOLVANE_SOURCE_DIR "/tests/fixtures/make_fat_image.sh",
                                       image_, "16"};
  // Added only when set, so the script never gets an empty argument.
  if (ntfs_ && !ntfsShape_.empty())
    make.push_back(ntfsShape_);
  // Exit status 77 becomes a skip and any other nonzero status a failure. Both macros return from
  // this method only, which is why SetUp() asks for the state again.
  const int made = test_support::RunProgram(make, nullptr);
  if (made == 77)
    GTEST_SKIP() << "the tools for the test image are not available here";
  ASSERT_EQ(made, 0);
  // The image path in machine.ini is relative to |work_|, while file_size() needs the full one.
  // The size comes from the image just made, so the extent fits whatever size the script chose.
  const std::string file = ntfs_ ? "image/ntfs.img" : "image/fat.img";
  std::ofstream machine(work_ + "/machine.ini");
  machine << "[machine]\n[drive 0]\nimage = " << file << "\nmodel = Test Disk\n"
          << "[volume D]\nextent = 0 0 " << fs::file_size(work_ + "/" + file) << "\n";
}

void ResultWindowTest::SetUp() {
  // Comes before the base SetUp(), so that nothing started there sees the folders of the user
  // running the tests.
  environment_ = std::make_unique<test_support::ScopedUnsetEnvironment>(std::vector<std::string>{
      "HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "PKEXEC_UID", "SUDO_UID"});
  MainWindowTest::SetUp();
  // A skip or a failed assertion in the base only ends the function it happened in. Without this
  // check the set-up would go on with no machine.
  if (IsSkipped() || HasFatalFailure())
    return;
  // A user of the test's own: settings, key and scan cache under |work_|.
  setenv("HOME", (work_ + "/home").c_str(), 1);
  setenv("XDG_DATA_HOME", (work_ + "/home/data").c_str(), 1);
  setenv("XDG_STATE_HOME", (work_ + "/home/state").c_str(), 1);
  fs::create_directories(work_ + "/program");
  ProfileService* profile = ProfileService::GetInstance();
  {
    // The profile initialises with an empty program folder under |work_|. The block ends this
    // override before the longer-lived one to the build's folder begins.
    base::ScopedPathOverride program(base::DIR_EXE, base::FilePath(work_ + "/program"));
    profile->Init();
  }
  // The resource module and the extension table of the build.
  programFolder_ = std::make_unique<base::ScopedPathOverride>(
      base::DIR_EXE, base::FilePath(std::string(TOLVANE_PROGRAM_DIR)));
  ASSERT_TRUE(FileExtensionManager::GetInstance()->LoadFrom(
      base::FilePath(std::string(TOLVANE_PROGRAM_DIR) + "/data/Extension.dat")));
  // Needs the user folder, so it has to follow Init() of the profile.
  ContentCipher::Get()->LoadOrCreateKeyFile(profile->GetUserFolder());
  ASSERT_TRUE(RestoreFileUtil::GetInstance()->Init());
  restoreFolder_ = work_ + "/restored";
  profile->SetWideString("RestoreCachePath", base::UTF8ToUTF16(restoreFolder_));
  profile->ApplyRestoreCachePath();
  // RestoredNames() and Restored() read |restoreFolder_| directly, so the profile must have taken
  // over exactly this path.
  ASSERT_EQ(profile->GetRestoreCachePath().value(), restoreFolder_);
  profile->SetInteger("WizdMode", 1);
  profile->SetInteger("FristRun", 1);
}

// The overrides go after the base TearDown(), so closing the window still happens with the test's
// own folders in place.
void ResultWindowTest::TearDown() {
  if (!IsSkipped()) {
    ScanResultStore* store = ScanResultStore::GetInstance();
    store->Clear();
    store->ClearChecked();
    store->ClearSearchResults();
    FoundFileQueue::GetInstance()->Clear();
  }
  MainWindowTest::TearDown();
  programFolder_.reset();
  environment_.reset();
}

base::string16 ResultWindowTest::ScanVolumeD() {
  SelectRow(3);
  driver().Click(u"btnNext");
  driver().Click(u"btnNext");
  // The scan thread stops at its start until the click has returned. Only then is it released and
  // waited for, so its messages are answered by AnswerBoxes() and not inside the click.
  sleeper_.HoldNextScan();
  return AnswerBoxes([&] {
    driver().Click(u"btnStartScan");
    ASSERT_TRUE(sleeper_.WaitUntilHeld());
    sleeper_.Release();
    controller_->GetScanController()->WaitForThread();
  });
}

ui::WizardModeResultWidget* ResultWindowTest::Page() {
  return static_cast<ui::WizardModeResultWidget*>(ui::GetWidget(ui::kResultPageId));
}

ui::DisplayListUI* ResultWindowTest::List() {
  return driver().FindAs<ui::DisplayListUI>(u"listFile", u"DisplayListUI");
}

void ResultWindowTest::Settle() {
  // Calls the timer handlers directly instead of waiting for them. The loop relies on each drain
  // taking something out of the queue, and the refresh comes last so that it shows all the drained
  // files.
  while (!FoundFileQueue::GetInstance()->empty())
    Page()->OnDrainTimer();
  Page()->OnRefreshTimer();
  env_->RunUntilIdle();
}

std::vector<RecoverFileInfo*> ResultWindowTest::RowFiles() {
  std::vector<RecoverFileInfo*> files;
  ui::DisplayListUI* list = List();
  // A missing list gives an empty result. Tags are copied as they are, so a row whose tag is zero
  // gives a null entry.
  for (int i = 0; list && i < list->GetCount(); ++i)
    files.push_back(reinterpret_cast<RecoverFileInfo*>(list->GetItemAt(i)->GetTag()));
  return files;
}

void ResultWindowTest::TickRow(const base::string16& name) {
  ClickInRow(name, u"optSelect");
}

// Uses the first row with a matching name, so of two files with the same name in different folders
// the upper one is clicked.
void ResultWindowTest::ClickInRow(const base::string16& name, const char16_t* control) {
  ui::DisplayListUI* list = List();
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < list->GetCount(); ++i) {
    uibase::CControlUI* row = list->GetItemAt(i);
    auto* file = reinterpret_cast<RecoverFileInfo*>(row->GetTag());
    if (!file || file->fileName != name)
      continue;
    // Searched below the row, because the rows share the same control names.
    uibase::CControlUI* target = frame()->GetPaintManager()->FindSubControlByName(row, control);
    ASSERT_NE(target, nullptr);
    // The click goes to a screen position, so the row must be scrolled into view and laid out
    // before the centre is taken.
    list->EnsureVisible(i);
    env_->RunUntilIdle();
    driver().ClickAt(uibase::test::UiDriver::CenterOf(target));
    return;
  }
  ADD_FAILURE() << "no row shows " << base::UTF16ToUTF8(name);
}

base::string16 ResultWindowTest::TypeRootText() {
  return Page()->tree(0)->GetItemText(Page()->tree_model()->TypeRoot());
}

std::set<std::string> ResultWindowTest::DeletedFiles() {
  std::set<std::string> paths;
  std::ifstream in(image_ + "/deleted.txt");
  for (std::string line; std::getline(in, line);)
    paths.insert(line);
  return paths;
}

// With fileFullPath "D:\Docs\" and fileName "A.TXT" the path becomes "d:/docs/a.txt", which
// matches "Docs/a.txt" below the originals. An empty original also gives "".
std::string ResultWindowTest::Original(const RecoverFileInfo& file) {
  // "D:\folder\" + name -> "folder/name", matched without regard to the
  // case of ASCII letters (FAT keeps short names in capitals).
  const std::string path = Lower(Slashed(file.fileFullPath + file.fileName));
  const fs::path originals = image_ + "/originals";
  for (const auto& entry : fs::recursive_directory_iterator(originals)) {
    if (entry.is_regular_file() &&
        "d:/" + Lower(fs::relative(entry.path(), originals).string()) == path)
      return ReadAll(entry.path().string());
  }
  return std::string();
}

std::set<std::string> ResultWindowTest::RestoredNames() {
  std::set<std::string> names;
  // directory_iterator throws on a missing folder, so a restore that has not created it yet gives
  // an empty set.
  if (fs::is_directory(restoreFolder_)) {
    for (const auto& entry : fs::directory_iterator(restoreFolder_))
      names.insert(entry.path().filename().string());
  }
  return names;
}

std::string ResultWindowTest::Restored(const std::string& name) {
  return ReadAll(restoreFolder_ + "/" + name);
}

void ResultWindowTest::FinishRestore() {
  // The thread has to end first; otherwise the loop could go idle before its last event was
  // posted.
  controller_->GetRestoreController()->WaitForThread();
  env_->RunUntilIdle();
}

PartitionerInfo* ResultWindowTest::VolumeD() {
  return PartitionerManager::GetInstance()->FindPartition(0, u"D:\\");
}

// |folder| must end in a backslash, as Original() joins it and the name without adding one. The
// caller must not delete the returned record.
RecoverFileInfo* ResultWindowTest::AddFoundFile(const base::string16& name,
                                                const base::string16& folder) {
  // Imported records belong to the store once added.
  auto* file = new RecoverFileInfo();
  file->fileName = name;
  file->fileFullPath = folder;
  // The extension is what follows the last dot: "a.tar.gz" gives "gz", and a name without a dot
  // gives "".
  const size_t dot = name.rfind(u'.');
  file->fileExt = dot == base::string16::npos ? u"" : name.substr(dot + 1);
  file->partitionName = u"D:";
  file->dataSize = 100;
  file->creationTime = 132000000000000000ull;
  frame()->OnImportedFile(VolumeD(), file);
  return file;
}

}  // namespace windows_test
