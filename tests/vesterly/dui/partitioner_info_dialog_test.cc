// The disk information window on a simulated machine.
#include "dui/PartitionerInfoDialog.h"

#include <gtest/gtest.h>

#include "controller/RecoverController.h"
#include "model/disklib/DiskAtaSmart.h"
#include "tests/vesterly/dui/dialog_test_env.h"
#include "uibase/label.h"
#include "uibase/list.h"
#include "uibase/tab_layout.h"

namespace ui {
namespace {

using dialog_test::DialogTestEnv;
using uibase::test::UiDriver;

// Checks what the window lists for a disk index and how it closes. The fixture puts two simulated
// disks in place and lets the controller read them before a test starts. A test first hands
// ActOnActiveWindow a callback and then calls ShowDialog; the callback drives the open window and
// closes it, after which ShowDialog returns 1. env_ is declared before controller_, so the
// simulated machine is set up first and destroyed last.
class PartitionerInfoDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.UseMachine({{0, "Tolvane Test Disk", 64 << 20, {'D'}, true},
                     {1, "Plain Disk", 8 << 20, {}, false}});
    controller_.Init();
    // With entries for disks 0 and 1 alone, 2 is the first index out of range, which the bad-index
    // cases rely on.
    ASSERT_EQ(controller_.GetDiskAtaSmart()->vars.size(), 2u);
  }
  DialogTestEnv env_;
  RecoverController controller_;
};

TEST_F(PartitionerInfoDialogTest, ShowsTheFactsAndTheAttributesOfTheDisk) {
  DialogTestEnv::ActOnActiveWindow([&](UiDriver& d) {
    const auto facts = d.ListRowTexts(u"listDiskBaseInfo");
    ASSERT_EQ(facts.size(), 13u);
    EXPECT_EQ(facts[0][0], u"健康状态");
    EXPECT_EQ(facts[1], (std::vector<base::string16>{u"温度", u"38°C"}));
    EXPECT_EQ(facts[2], (std::vector<base::string16>{u"固件", u"FW1.0"}));
    EXPECT_EQ(facts[3], (std::vector<base::string16>{u"序列号", u"SN-0-DIALOG"}));
    EXPECT_EQ(facts[7], (std::vector<base::string16>{u"支持的功能", u"S.M.A.R.T., NCQ"}));
    EXPECT_EQ(facts[10], (std::vector<base::string16>{u"转速", u"7200 RPM"}));
    EXPECT_EQ(facts[11], (std::vector<base::string16>{u"通电次数", u"56 次"}));
    EXPECT_EQ(facts[12], (std::vector<base::string16>{u"通电时间", u"1234小时"}));
    auto* list = d.FindAs<uibase::CListUI>(u"listDiskBaseInfo", u"List");
    // The value sits in column 1 of a row. The health state in row 0 has a colour of its own, row
    // 5 the plain grey.
    auto valueColor = [&](int row) {
      auto* r = static_cast<uibase::CContainerUI*>(list->GetItemAt(row));
      return static_cast<uibase::CLabelUI*>(r->GetItemAt(1))->GetTextColor();
    };
    EXPECT_EQ(valueColor(0), 0xFF2E8B57u);
    EXPECT_EQ(valueColor(5), 0xFF4D4D4Du);
    DialogTestEnv::SaveShot(d, "partitioner_info_dialog");

    auto* tab = d.FindAs<uibase::CTabLayoutUI>(u"tabStep", u"TabLayout");
    EXPECT_EQ(tab->GetCurSel(), 0);
    d.Click(u"optDiskHealth");
    EXPECT_EQ(tab->GetCurSel(), 1);
    const auto attributes = d.ListRowTexts(u"listDiskHealth");
    ASSERT_EQ(attributes.size(), 4u);
    EXPECT_EQ(attributes[0][0], u"01");
    // The raw value is hexadecimal: 0x4D2 is 4*256 + 13*16 + 2 = 1234, the same hours as in the
    // last row of the facts.
    EXPECT_EQ(attributes[1], (std::vector<base::string16>{u"09", u"Power-On Hours", u"99", u"99",
                                                          u"0", u"0000000004D2"}));
    EXPECT_EQ(attributes[3][0], u"C2");
    EXPECT_EQ(attributes[3][1], u"Temperature");
    DialogTestEnv::SaveShot(d, "partitioner_info_dialog_smart");
    d.Click(u"optDiskInfo");
    EXPECT_EQ(tab->GetCurSel(), 0);
    d.Click(u"btnClose");
  });
  EXPECT_EQ(PartitionerInfoDialog::ShowDialog(nullptr, 0, &controller_), 1);
}

TEST_F(PartitionerInfoDialogTest, ADiskWithoutDataShowsDefaultsAndABadIndexNothing) {
  // Disk 1 exists without data and still gets all 13 rows. Index 2 is one past the last disk,
  // 0xFFFFFFFF is the largest uint32_t, and a null controller gives no rows even for index 0.
  struct Case {
    uint32_t index;
    AbstractRecoverController* controller;
    size_t facts;
  } cases[] = {{1, &controller_, 13}, {2, &controller_, 0}, {0xFFFFFFFF, &controller_, 0},
               {0, nullptr, 0}};
  for (const Case& c : cases) {
    DialogTestEnv::ActOnActiveWindow([&](UiDriver& d) {
      const auto facts = d.ListRowTexts(u"listDiskBaseInfo");
      EXPECT_EQ(facts.size(), c.facts) << c.index;
      EXPECT_TRUE(d.ListRowTexts(u"listDiskHealth").empty()) << c.index;
      if (!facts.empty()) {
        EXPECT_EQ(facts[0][1], u"未知状态");
        EXPECT_EQ(facts[12][1], u"未知");  // not "-1小时"
      }
      // Reached even when a check above fails, because those are EXPECTs; the window must close
      // for the loop to go on.
      d.Click(u"btnClose");
    });
    EXPECT_EQ(PartitionerInfoDialog::ShowDialog(nullptr, c.index, c.controller), 1);
  }
}

TEST_F(PartitionerInfoDialogTest, EscapeClosesIt) {
  bool closed = false;
  DialogTestEnv::ActOnActiveWindow([&](UiDriver& d) {
    const uibase::HWND hwnd = d.hwnd();
    d.Key(uibase::VK_ESCAPE);
    closed = !uibase::IsWindow(hwnd);
    // A window that ignored Escape still has to close for ShowDialog to return; closed stays false
    // and fails the check at the end.
    if (!closed) d.Click(u"btnClose");
  });
  EXPECT_EQ(PartitionerInfoDialog::ShowDialog(nullptr, 0, &controller_), 1);
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace ui
