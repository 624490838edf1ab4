#ifndef TESTS_VESTERLY_WINDOWS_RESULT_WINDOW_FIXTURE_H_
#define TESTS_VESTERLY_WINDOWS_RESULT_WINDOW_FIXTURE_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/path_service.h"
#include "base/strings/string16.h"
#include "main_window_fixture.h"
#include "model/RecoverFileInfo.h"
#include "tests/support/scoped_environment.h"

class PartitionerInfo;

namespace ui {
class DisplayListUI;
class WizardModeResultWidget;
}  // namespace ui

namespace windows_test {

// The main window over a simulated machine whose one volume D: is a real
// image with deleted files (FAT16 by default, NTFS with |ntfs_|), with a
// user of its own (settings, key, scan cache, restore folder in |work_|).
class ResultWindowTest : public MainWindowTest {
 public:
  ResultWindowTest();
  ~ResultWindowTest() override;
  void SetUp() override;
  void TearDown() override;
  void MakeMachine() override;

 protected:
  // Wizard mode, volume D:, quick scan, all file types: starts the scan and
  // lets it run to its end; the texts of the message boxes shown.
  base::string16 ScanVolumeD();
  // Empties the found-file queue into the trees and fills the views.
  void Settle();
  ui::WizardModeResultWidget* Page();
  ui::DisplayListUI* List();
  // The list rows' files (those loaded).
  std::vector<RecoverFileInfo*> RowFiles();
  // Clicks the tick of the row showing the file named |name|.
  void TickRow(const base::string16& name);
  // Clicks the control |control| of that row.
  void ClickInRow(const base::string16& name, const char16_t* control);
  // The text of the type tree's root ("全部分类(n)").
  base::string16 TypeRootText();
  // "folder/name" of the deleted files the image was made with.
  std::set<std::string> DeletedFiles();
  // The original bytes of a deleted file, "" when it was none (or the
  // volume lost the first letter of a name on its path).
  std::string Original(const RecoverFileInfo& file);
  // Names of the files in the restore folder.
  std::set<std::string> RestoredNames();
  std::string Restored(const std::string& name);
  // Lets a running restore end and its events arrive.
  void FinishRestore();
  // A found file, reported as an imported one (no scan).
  RecoverFileInfo* AddFoundFile(const base::string16& name, const base::string16& folder);
  PartitionerInfo* VolumeD();

  bool ntfs_ = false;
  // With |ntfs_|: the image's shape, as make_ntfs_image.sh takes it ("" the
  // mix of files, "folder", or the MiB of one big file).
  std::string ntfsShape_;
  std::string image_;
  std::string restoreFolder_;

 private:
  std::unique_ptr<test_support::ScopedUnsetEnvironment> environment_;
  std::unique_ptr<base::ScopedPathOverride> programFolder_;
};

}  // namespace windows_test

#endif  // TESTS_VESTERLY_WINDOWS_RESULT_WINDOW_FIXTURE_H_
