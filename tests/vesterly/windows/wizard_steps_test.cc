// The main window's steps in wizard and standard mode, their messages and
// the scan request they fill.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/RecoverApp.h"
#include "controller/RecoverController.h"
#include "dui/VesterlyFrame.h"
#include "dui/WizardModeDiskListWidget.h"
#include "dui/WizardModeFileTypeWidget.h"
#include "main_window_fixture.h"
#include "model/PartitionerManager.h"
#include "Profile/ProfileService.h"
#include "platform/storage/simulated_machine.h"
#include "uibase/option.h"
#include "uibase/tab_layout.h"

namespace windows_test {
namespace {

using ui::VesterlyFrame;

// The tests compare this index directly with the frame's step, as the pages sit in the order of
// the steps. A missing tab layout gives -1, which matches none of the expected steps.
int SelectedTab(uibase::test::UiDriver& d) {
  auto* tab = d.FindAs<uibase::CTabLayoutUI>(u"tabWidzardModeMain", u"TabLayout");
  return tab ? tab->GetCurSel() : -1;
}

// Sets the option's state directly instead of by a click. The ASSERT leaves just this helper: when
// the option is missing, the test is marked failed but the caller goes on.
void Tick(uibase::test::UiDriver& d, const char16_t* name, bool ticked) {
  auto* option = d.FindAs<uibase::COptionUI>(name, u"Option");
  ASSERT_NE(option, nullptr);
  option->Selected(ticked, true);
}

// A missing option reads as unticked, so a check for true also proves that the option exists,
// while a check for false does not.
bool Ticked(uibase::test::UiDriver& d, const char16_t* name) {
  auto* option = d.FindAs<uibase::COptionUI>(name, u"Option");
  return option && option->IsSelected();
}

using WizardStepsTest = MainWindowTest;

TEST_F(WizardStepsTest, TheWizardListHoldsTheSpecialRowsThenEachDiskWithItsVolumes) {
  OpenWindow();
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kDiskStep);
  EXPECT_EQ(SelectedTab(driver()), 1);
  // Desktop, recycle bin, HD0, D:, HD1, E:.
  EXPECT_EQ(RowCount(), 6);
  // Each volume row names the file system its volume holds (both are small
  // FAT volumes).
  const auto rows = driver().ListRowTexts(u"listDisk");
  ASSERT_EQ(rows.size(), 6u);
  for (int row : {3, 5}) {
    const std::vector<base::string16>& cells = rows[row];
    EXPECT_NE(std::find(cells.begin(), cells.end(), u"FAT12"), cells.end()) << row;
    EXPECT_EQ(std::find(cells.begin(), cells.end(), u"FAT32"), cells.end()) << row;
  }
  Shot("disk_list_wizard");
}

// The desktop (scope 1) and the recycle bin (scope 2) go straight to the file types with mode 0. A
// disk or volume row keeps scope 0 and leaves mode at -1, since the mode is chosen on the page
// that follows. A disk row takes the volumes on it, so disk 0 and volume D end with the same list.
TEST_F(WizardStepsTest, NextFromTheDiskListByRow) {
  PartitionerManager* volumes = PartitionerManager::GetInstance();
  // The table below compares volumes by pointer, so the frame has to hand out the manager's own
  // entries and not copies of them.
  PartitionerInfo* d = volumes->FindPartition(0, u"D:\\");
  PartitionerInfo* e = volumes->FindPartition(1, u"E:\\");
  ASSERT_NE(d, nullptr);
  ASSERT_NE(e, nullptr);
  struct Case {
    const char* row;
    int index;
    int32_t step;
    int32_t scope;
    int32_t mode;
    std::vector<PartitionerInfo*> volumes;
  } cases[] = {
      {"desktop", 0, VesterlyFrame::kFileTypeStep, 1, 0, {d}},
      {"recycle bin", 1, VesterlyFrame::kFileTypeStep, 2, 0, {d}},
      {"disk 0", 2, VesterlyFrame::kScanModeStep, 0, -1, {d}},
      {"volume D", 3, VesterlyFrame::kScanModeStep, 0, -1, {d}},
      {"disk 1", 4, VesterlyFrame::kScanModeStep, 0, -1, {e}},
  };
  OpenWindow();
  for (const Case& c : cases) {
    SelectRow(c.index);
    EXPECT_EQ(AnswerBoxes([&] { driver().Click(u"btnNext"); }), u"") << c.row;
    EXPECT_EQ(frame()->GetStep(), c.step) << c.row;
    EXPECT_EQ(SelectedTab(driver()), c.step) << c.row;
    EXPECT_EQ(frame()->GetScanParams()->scope, c.scope) << c.row;
    EXPECT_EQ(frame()->GetScanParams()->mode, c.mode) << c.row;
    EXPECT_EQ(frame()->GetVolumes(), c.volumes) << c.row;
    // Back always returns to the disk list, with the request reset.
    driver().Click(u"btnBack");
    // One window serves all the cases, so each has to end on a clean disk list or the next would
    // start from its leftovers. One Back is enough even from the file types, as the desktop and
    // the recycle bin never passed the scan mode page.
    EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kDiskStep) << c.row;
    EXPECT_EQ(frame()->GetScanParams()->scope, 0) << c.row;
    EXPECT_TRUE(frame()->GetVolumes().empty()) << c.row;
  }
}

// Stepping back undoes just the choice of the page returned to: the mode falls to -1 again while
// the volume chosen earlier stays in the request.
TEST_F(WizardStepsTest, BackFromTheFileTypesToTheScanModeKeepsTheVolumes) {
  OpenWindow();
  SelectRow(3);
  driver().Click(u"btnNext");
  Shot("scan_mode");
  driver().Click(u"optDeepScan");
  driver().Click(u"btnNext");
  ASSERT_EQ(frame()->GetStep(), VesterlyFrame::kFileTypeStep);
  // The file types are the last page before the scan, so the start button takes the place of Next.
  EXPECT_TRUE(Visible(u"btnStartScan"));
  EXPECT_FALSE(Visible(u"btnNext"));
  Shot("file_type");
  driver().Click(u"btnBack");
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kScanModeStep);
  EXPECT_EQ(frame()->GetVolumes().size(), 1u);
  EXPECT_EQ(frame()->GetScanParams()->mode, -1);
  driver().Click(u"btnNext");
  // The deep scan option was not clicked again, so mode 1 comes from the tick that the page kept.
  EXPECT_EQ(frame()->GetScanParams()->mode, 1);
  EXPECT_EQ(frame()->GetVolumes().size(), 1u);
}

TEST_F(WizardStepsTest, AMissingChoiceStopsTheStepWithItsMessage) {
  struct Case {
    const char* what;
    std::function<void(MainWindowTest*, uibase::test::UiDriver&)> prepare;
    int32_t step;
    const char16_t* message;
  } cases[] = {
      {"no row", [](MainWindowTest*, uibase::test::UiDriver&) {}, VesterlyFrame::kDiskStep,
       u"请先选择需要恢复数据的磁盘!"},
      {"no scan mode",
       [](MainWindowTest* t, uibase::test::UiDriver& d) {
         t->SelectRow(3);
         d.Click(u"btnNext");
         // The page opens with a scan mode already ticked, as TheLastScanModeIsPreselected shows,
         // so all three have to be cleared to get a page without a choice.
         for (const char16_t* name : {u"optQuickScan", u"optDeepScan", u"optFormatedScan"})
           Tick(d, name, false);
       },
       VesterlyFrame::kScanModeStep, u"请先选择数据扫描模式!"},
      {"no file type",
       [](MainWindowTest* t, uibase::test::UiDriver& d) {
         t->SelectRow(0);
         d.Click(u"btnNext");
         // All types are ticked at first, so a single click on this option clears every category.
         d.Click(u"optSelectAllType");
       },
       VesterlyFrame::kFileTypeStep, u"请先选择数据扫描格式!"},
  };
  for (const Case& c : cases) {
    // Each case gets its own window, destroyed at the end of the pass, so that ticks and rows
    // changed by one case cannot reach the next.
    OpenWindow();
    c.prepare(this, driver());
    const char16_t* next = Visible(u"btnStartScan") ? u"btnStartScan" : u"btnNext";
    EXPECT_EQ(AnswerBoxes([&] { driver().Click(next); }), c.message) << c.what;
    EXPECT_EQ(frame()->GetStep(), c.step) << c.what;
    EXPECT_EQ(SelectedTab(driver()), c.step) << c.what;
    uibase::DestroyWindow(frame()->GetHWND());
  }
}

TEST_F(WizardStepsTest, StandardModeGoesFromTheSituationsToTheFileTypesWithoutAScanMode) {
  // Has to be stored before OpenWindow, as the window starts in the mode it finds in the profile.
  ProfileService::GetInstance()->SetInteger("WizdMode", 0);
  OpenWindow();
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kCustomStep);
  EXPECT_EQ(SelectedTab(driver()), 0);
  // The label names the mode in use and the button the mode that a click switches to: here a user
  // who does not want standard mode is offered wizard mode.
  EXPECT_EQ(Find(u"labTextTips1")->GetText(), u"如果您不想使用标准模式，可以切换到");
  EXPECT_EQ(Find(u"btnProMode")->GetText(), u"向导模式");
  EXPECT_FALSE(Visible(u"btnNext"));
  EXPECT_FALSE(Visible(u"btnBack"));
  Shot("custom_mode");

  driver().Click(u"RecoverDeletedFileButton");
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kDiskStep);
  EXPECT_EQ(SelectedTab(driver()), 1);
  EXPECT_EQ(RowCount(), 2);  // the volumes only
  EXPECT_FALSE(Visible(u"wizdStepDisk"));
  Shot("disk_list_standard");
  SelectRow(1);
  driver().Click(u"btnNext");
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kFileTypeStep);
  EXPECT_EQ(frame()->GetScanParams()->mode, -1);
  EXPECT_FALSE(Visible(u"wizdStepFileType"));

  // Back to the list and on again ticks every type again.
  driver().Click(u"optSelectPicture");
  driver().Click(u"btnBack");
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kDiskStep);
  SelectRow(1);
  driver().Click(u"btnNext");
  for (const char16_t* name : {u"optSelectAllType", u"optSelectPicture", u"optSelectOther"})
    EXPECT_TRUE(Ticked(driver(), name));
  driver().Click(u"btnBack");
  driver().Click(u"btnBack");
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kCustomStep);
}

// The plain fixture marks no drive as removable, in contrast to RemovableDriveTest. With no volume
// to select, Next is hidden.
TEST_F(WizardStepsTest, WithoutARemovableDriveTheUsbSituationShowsTheHintAndOnlyBack) {
  ProfileService::GetInstance()->SetInteger("WizdMode", 0);
  OpenWindow();
  driver().Click(u"RecoverUButton");
  EXPECT_TRUE(Visible(u"layoutUDiskHint"));
  EXPECT_FALSE(Visible(u"layoutListDisk"));
  EXPECT_TRUE(Visible(u"btnBack"));
  EXPECT_FALSE(Visible(u"btnNext"));
  Shot("disk_list_usb_hint");
  // The situation stays through a mode switch there and back.
  driver().Click(u"btnProMode");
  driver().Click(u"btnProMode");
  auto* page = static_cast<ui::WizardModeDiskListWidget*>(ui::GetWidget(1));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetRecoverMode(), 102);
}

// Drive 1, with volume E:, holds removable media.
class RemovableDriveTest : public MainWindowTest {
 public:
  // Lets the base fixture write machine.ini, then edits its text. A skip in the base only returns
  // from the base, so it is checked here before a file is read that may not exist.
  void MakeMachine() override {
    MainWindowTest::MakeMachine();
    if (IsSkipped())
      return;
    const std::string path = work_ + "/machine.ini";
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string drive = "[drive 1]\n";
    // The keys go right behind the section's header line, which puts them in [drive 1]. If the
    // header were not there, find would give npos and replace would throw std::out_of_range.
    text.replace(text.find(drive), drive.size(), drive + "removable = 1\nbus = usb\n");
    std::ofstream(path, std::ios::trunc) << text;
  }
};

TEST_F(RemovableDriveTest, TheUsbSituationListsTheRemovableDrivesVolumes) {
  ProfileService::GetInstance()->SetInteger("WizdMode", 0);
  OpenWindow();
  driver().Click(u"RecoverUButton");
  EXPECT_FALSE(Visible(u"layoutUDiskHint"));
  EXPECT_TRUE(Visible(u"layoutListDisk"));
  const auto rows = driver().ListRowTexts(u"listDisk");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(std::find(rows[0].begin(), rows[0].end(), u"本地磁盘(E:\\)"), rows[0].end());
  Shot("disk_list_usb");
  SelectRow(0);
  driver().Click(u"btnNext");
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kFileTypeStep);
  ASSERT_EQ(frame()->GetVolumes().size(), 1u);
  EXPECT_EQ(frame()->GetVolumes()[0]->GetRootPath(), u"E:\\");
}

// The stick is pulled out while the program runs: the next visit shows the
// hint again, not an empty list.
TEST_F(RemovableDriveTest, AfterTheDriveIsGoneTheHintIsShownAgain) {
  ProfileService::GetInstance()->SetInteger("WizdMode", 0);
  OpenWindow();
  driver().Click(u"RecoverUButton");
  ASSERT_EQ(driver().ListRowTexts(u"listDisk").size(), 1u);
  const std::string path = work_ + "/machine.ini";
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string removable = "removable = 1\n";
  ASSERT_NE(text.find(removable), std::string::npos);
  // Drive 1 and its bus = usb line stay in the machine; just the removable mark goes, so it is
  // that mark which brings the hint back.
  text.erase(text.find(removable), removable.size());
  std::ofstream(path, std::ios::trunc) << text;
  // The temporary stream above is closed at the end of its statement, so the reload reads the
  // complete new text.
  plat::ReloadMachineForTesting();
  // The list was filled when the situation was clicked, so the test leaves the page and enters it
  // again to have the drives looked up anew.
  driver().Click(u"btnBack");
  ASSERT_EQ(frame()->GetStep(), VesterlyFrame::kCustomStep);
  driver().Click(u"RecoverUButton");
  EXPECT_TRUE(Visible(u"layoutUDiskHint"));
  EXPECT_FALSE(Visible(u"layoutListDisk"));
  auto* controller = dynamic_cast<RecoverController*>(RecoverApp::GetInstance()->GetRecoverController());
  ASSERT_NE(controller, nullptr);
  EXPECT_FALSE(controller->HasRemovableDrives());
}

TEST_F(WizardStepsTest, AStoredModeOtherThanZeroOrOneIsWizardMode) {
  ProfileService::GetInstance()->SetInteger("WizdMode", 7);
  OpenWindow();
  EXPECT_EQ(frame()->GetMode(), VesterlyFrame::kWizardMode);
  EXPECT_EQ(SelectedTab(driver()), 1);
  EXPECT_EQ(Find(u"labTextTips1")->GetText(), u"如果您不想使用向导模式，可以切换到");
  EXPECT_EQ(Find(u"btnProMode")->GetText(), u"标准模式");
}

TEST_F(WizardStepsTest, SwitchingModeGoesToTheFirstStepAndIsStored) {
  OpenWindow();
  ASSERT_TRUE(Visible(u"btnProMode"));
  driver().Click(u"btnProMode");
  EXPECT_EQ(frame()->GetMode(), VesterlyFrame::kStandardMode);
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kCustomStep);
  // Read while the window is still open: the new mode is written at the switch, not on closing. 0
  // is standard mode, 1 wizard mode.
  EXPECT_EQ(ProfileService::GetInstance()->GetInteger("WizdMode"), 0);
  driver().Click(u"btnProMode");
  EXPECT_EQ(frame()->GetStep(), VesterlyFrame::kDiskStep);
  EXPECT_EQ(ProfileService::GetInstance()->GetInteger("WizdMode"), 1);
  EXPECT_EQ(RowCount(), 6);
}

// The stored values 0, 1 and 2 pick the three options in order; 7 is out of range and falls back
// to the quick scan.
TEST_F(WizardStepsTest, TheLastScanModeIsPreselected) {
  struct Case {
    int stored;
    const char16_t* option;
    int32_t mode;
  } cases[] = {{0, u"optQuickScan", 0}, {1, u"optDeepScan", 1}, {2, u"optFormatedScan", 2},
               {7, u"optQuickScan", 0}};
  for (const Case& c : cases) {
    ProfileService::GetInstance()->SetInteger("LastSelectScanMode", c.stored);
    OpenWindow();
    EXPECT_TRUE(Ticked(driver(), c.option)) << c.stored;
    SelectRow(3);
    // The first Next opens the scan mode page; the second leaves it, which puts the ticked mode
    // into the request.
    driver().Click(u"btnNext");
    driver().Click(u"btnNext");
    EXPECT_EQ(frame()->GetScanParams()->mode, c.mode) << c.stored;
    uibase::DestroyWindow(frame()->GetHWND());
  }
}

TEST_F(WizardStepsTest, ClickingAModeMovesTheMaskOntoItsDescription) {
  OpenWindow();
  SelectRow(3);
  driver().Click(u"btnNext");
  // No mode clicked yet: no highlight.
  EXPECT_FALSE(Find(u"selectMaskContent")->IsVisible());
  driver().Click(u"optDeepScan");
  EXPECT_TRUE(Find(u"selectMaskContent")->IsVisible());
  EXPECT_EQ(Find(u"selectMaskContent")->GetPos(), Find(u"DeepScanContent")->GetPos());
  driver().Click(u"optFormatedScan");
  EXPECT_EQ(Find(u"selectMaskContent")->GetPos(), Find(u"FormatScanContent")->GetPos());
  // The mask stays on its description when the page is laid out again.
  Find(u"layoutScanModes")->NeedUpdate();
  // Gives the layout asked for by NeedUpdate its turn; without it the positions compared next
  // could be the old ones and prove nothing.
  driver().RunUntilIdle();
  EXPECT_EQ(Find(u"selectMaskContent")->GetPos(), Find(u"FormatScanContent")->GetPos());
  Shot("scan_mode_chosen");
}

TEST_F(WizardStepsTest, FileTypeTicks) {
  OpenWindow();
  SelectRow(0);
  driver().Click(u"btnNext");
  const char16_t* categories[] = {u"optSelectPicture",  u"optSelectMusic",   u"optSelectDocument",
                                  u"optSelectVedio",    u"optSelectArchive", u"optSelectOther"};
  // All ticked at first: all files.
  for (const char16_t* name : categories)
    EXPECT_TRUE(Ticked(driver(), name));
  // Clearing one category clears "all"; ticking it again ticks "all" again.
  driver().Click(u"optSelectMusic");
  EXPECT_FALSE(Ticked(driver(), u"optSelectAllType"));
  driver().Click(u"optSelectMusic");
  EXPECT_TRUE(Ticked(driver(), u"optSelectAllType"));
  // Clearing "all" clears every category.
  driver().Click(u"optSelectAllType");
  for (const char16_t* name : categories)
    EXPECT_FALSE(Ticked(driver(), name));
  // Only the first ticked category counts.
  driver().Click(u"optSelectVedio");
  // Pictures are clicked after videos but stand before them among the options, so the result tells
  // the order of the options from the order of the clicks.
  driver().Click(u"optSelectPicture");
  ScanParams params;
  ASSERT_NE(ui::GetWidget(3), nullptr);
  EXPECT_EQ(static_cast<ui::WizardModeFileTypeWidget*>(ui::GetWidget(3))->GetFileType(&params), 0);
  EXPECT_EQ(params.fileType, 1);
}

}  // namespace
}  // namespace windows_test
