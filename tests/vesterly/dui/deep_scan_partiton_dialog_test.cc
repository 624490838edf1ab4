// The deep scan's disk choice on a simulated machine.
#include "dui/DeepScanPartitonDialog.h"

#include <gtest/gtest.h>

#include "controller/RecoverController.h"
#include "model/PartitionerManager.h"
#include "model/disklib/DiskAtaSmart.h"
#include "tests/vesterly/dui/dialog_test_env.h"
#include "uibase/list.h"

namespace ui {
namespace {

using dialog_test::DialogTestEnv;
using uibase::test::UiDriver;

// Each test queues its clicks first and then calls ShowDialog, because that call does not return
// until the dialog closes and the queued steps run inside its loop.
class DeepScanPartitonDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three disks cover the cases: two volumes, one volume and none. The last is 4 << 20 = 4194304
    // bytes, which the list rounds to 0.0 GB.
    env_.UseMachine({{0, "First Disk", 2500000000, {'C', 'E'}, false},
                     {1, "Second Disk", 999000000, {'D'}, false},
                     {2, "Empty Disk", 4 << 20, {}, false}});
    controller_.Init();
    // The tests index vars[2] and click rows 0 to 2, so a wrong disk count has to stop the test
    // here.
    ASSERT_EQ(controller_.GetDiskAtaSmart()->vars.size(), 3u);
  }
  // The owner points into the fixture, so chosen_ and steps_ can still be read after the dialog
  // has gone.
  DeepScanPartitonDialog::Owner MakeOwner() {
    DeepScanPartitonDialog::Owner owner;
    owner.controller = &controller_;
    owner.chosenVolumes = &chosen_;
    owner.startDeepScanStep = [this] { ++steps_; };
    return owner;
  }
  // Selects row |row| (or none for -1) and presses "btnNext".
  void ChooseRow(int row) {
    // |row| is captured by value because the step runs later, inside ShowDialog, when ChooseRow
    // has already returned.
    DialogTestEnv::ActOnActiveWindow([row](UiDriver& d) {
      auto* list = d.FindAs<uibase::CListUI>(u"listDisk", u"List");
      if (row >= 0)
        d.ClickAt(UiDriver::CenterOf(list->GetItemAt(row)));
      d.Click(u"btnNext");
    });
  }

  DialogTestEnv env_;
  RecoverController controller_;
  std::vector<PartitionerInfo*> chosen_;
  int steps_ = 0;
};

// Keeps the order of |volumes| and dereferences each entry, so a null left in the list would crash
// here.
std::vector<base::string16> Names(const std::vector<PartitionerInfo*>& volumes) {
  std::vector<base::string16> names;
  for (PartitionerInfo* v : volumes)
    names.push_back(v->GetName());
  return names;
}

TEST_F(DeepScanPartitonDialogTest, ListsEveryDiskWithNumberModelAndSize) {
  // Set before the dialog opens. Without a drive number the label takes the model in its place,
  // which gives "HDEmpty Disk" instead of "HD2".
  controller_.GetDiskAtaSmart()->vars[2].PhysicalDriveId = -1;
  DialogTestEnv::ActOnActiveWindow([](UiDriver& d) {
    auto* list = d.FindAs<uibase::CListUI>(u"listDisk", u"List");
    ASSERT_EQ(list->GetCount(), 3);
    // Sizes are in decimal gigabytes with one digit: 999000000 bytes is 0.999 and rounds to 1.0,
    // where units of 2^30 would give 0.9.
    const base::string16 expected[3][2] = {{u"HD0: First Disk", u"2.5 GB"},
                                           {u"HD1: Second Disk", u"1.0 GB"},
                                           {u"HDEmpty Disk: Empty Disk ", u"0.0 GB"}};
    for (int i = 0; i < 3; ++i) {
      auto* row = static_cast<uibase::CContainerUI*>(list->GetItemAt(i));
      // The tag is the position in the list, not the drive number: row 2 has tag 2 although its
      // drive id is -1.
      EXPECT_EQ(row->GetTag(), static_cast<uibase::UINT_PTR>(i));
      EXPECT_EQ(row->GetItemAt(0)->GetText(), expected[i][0]) << i;
      EXPECT_EQ(row->GetItemAt(1)->GetText(), expected[i][1]) << i;
    }
    DialogTestEnv::SaveShot(d, "deep_scan_partition_dialog");
    d.Click(u"btnClose");
  });
  EXPECT_EQ(DeepScanPartitonDialog::ShowDialog(MakeOwner()), 1);
}

TEST_F(DeepScanPartitonDialogTest, AChosenDiskGivesItsVolumesInLetterOrder) {
  struct Case {
    int row;
    std::vector<base::string16> volumes;
    int steps;
  } cases[] = {{0, {u"C:", u"E:"}, 1}, {1, {u"D:"}, 1}};
  for (const Case& c : cases) {
    steps_ = 0;
    // The leftover null also proves the clearing: if it stayed, the list would hold one entry too
    // many and Names would dereference it.
    chosen_.assign(1, nullptr);  // emptied first
    ChooseRow(c.row);
    // The result is 1 after a plain close as well, so only chosen_ and steps_ tell a started scan
    // from a dismissed dialog.
    EXPECT_EQ(DeepScanPartitonDialog::ShowDialog(MakeOwner()), 1);
    EXPECT_EQ(Names(chosen_), c.volumes) << c.row;
    EXPECT_EQ(steps_, c.steps) << c.row;
  }
}

TEST_F(DeepScanPartitonDialogTest, EscapeClosesAndEnterStartsTheScanOfTheChosenDisk) {
  // Escape: closed, nothing chosen.
  bool closed = false;
  DialogTestEnv::ActOnActiveWindow([&](UiDriver& d) {
    // The handle is taken before the key press, since the window may no longer exist afterwards.
    const uibase::HWND hwnd = d.hwnd();
    d.Key(uibase::VK_ESCAPE);
    closed = !uibase::IsWindow(hwnd);
    // Closes the dialog by its button if Escape did nothing; otherwise ShowDialog would never
    // return and the test would hang instead of failing.
    if (!closed) d.Click(u"btnClose");
  });
  EXPECT_EQ(DeepScanPartitonDialog::ShowDialog(MakeOwner()), 1);
  EXPECT_TRUE(closed);
  EXPECT_EQ(steps_, 0);

  // Enter: as the start button.
  DialogTestEnv::ActOnActiveWindow([](UiDriver& d) {
    auto* list = d.FindAs<uibase::CListUI>(u"listDisk", u"List");
    // Row 1 is the disk with only D:, so the volume list also shows that Enter used the selected
    // row.
    d.ClickAt(UiDriver::CenterOf(list->GetItemAt(1)));
    d.Key(uibase::VK_RETURN);
  });
  EXPECT_EQ(DeepScanPartitonDialog::ShowDialog(MakeOwner()), 1);
  EXPECT_EQ(Names(chosen_), std::vector<base::string16>{u"D:"});
  EXPECT_EQ(steps_, 1);
}

TEST_F(DeepScanPartitonDialogTest, ADiskWithoutVolumesIsToldAndTheDialogStaysOpen) {
  base::string16 told;
  bool stillOpen = false;
  DialogTestEnv::ActOnActiveWindow([&](UiDriver& d) {
    auto* list = d.FindAs<uibase::CListUI>(u"listDisk", u"List");
    d.ClickAt(UiDriver::CenterOf(list->GetItemAt(2)));
    // The click opens a message box with a loop of its own. It is posted so that this step can go
    // on and queue the one that answers the box.
    DialogTestEnv::PostClick(d, u"btnNext");
    DialogTestEnv::ActOnActiveWindow(
        [&](UiDriver& box) {
          told = box.Find(u"labText")->GetText();
          DialogTestEnv::SaveShot(box, "deep_scan_nothing_to_scan");
          box.Click(u"btnOk");
          // Queued after OK and tied to "listDisk", a control of the first dialog. Had that dialog
          // closed with the box, this step would find no such control and stillOpen would stay
          // false.
          DialogTestEnv::ActOnActiveWindow(
              [&](UiDriver& again) {
                stillOpen = true;
                again.Click(u"btnClose");
              },
              u"listDisk");
        },
        u"labText");
  });
  EXPECT_EQ(DeepScanPartitonDialog::ShowDialog(MakeOwner()), 1);
  EXPECT_EQ(told, u"该磁盘上没有可以扫描的分区!");
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(steps_, 0);
  EXPECT_TRUE(chosen_.empty());
}

TEST_F(DeepScanPartitonDialogTest, WithoutAChoiceItAsksAndStaysOpen) {
  bool asked = false;
  DialogTestEnv::ActOnActiveWindow([&](UiDriver& d) {
    // Click returns false for a control that is not shown, so these three buttons must neither
    // react nor end the dialog.
    for (const char16_t* idle : {u"btnPrev", u"btnScan", u"btnStop"})
      EXPECT_FALSE(d.Click(idle));  // not shown; they act on nothing
    DialogTestEnv::PostClick(d, u"btnNext");
    DialogTestEnv::ActOnActiveWindow(
        [&](UiDriver& box) {
          asked = true;
          EXPECT_EQ(box.Find(u"labText")->GetText(), u"请选择扫描磁盘!");
          // The box has a cancel button, but this message hides it and leaves OK as the answer.
          EXPECT_FALSE(box.Find(u"btnCancel")->IsVisible());
          box.Click(u"btnOk");
          // Back in the dialog, which is still open.
          DialogTestEnv::ActOnActiveWindow([](UiDriver& again) { again.Click(u"btnClose"); },
                                           u"listDisk");
        },
        u"labText");
  });
  EXPECT_EQ(DeepScanPartitonDialog::ShowDialog(MakeOwner()), 1);
  EXPECT_TRUE(asked);
  EXPECT_EQ(steps_, 0);
  EXPECT_TRUE(chosen_.empty());
}

}  // namespace
}  // namespace ui
