// The settings window: restore folder, default folder, confirmation.
#include "dui/SetingDialog.h"

#include <gtest/gtest.h>

#include "Profile/ProfileService.h"
#include "base/files/file_util.h"
#include "tests/vesterly/dui/dialog_test_env.h"
#include "uibase/control.h"
#include "uibase/list.h"

namespace ui {
namespace {

using dialog_test::DialogTestEnv;
using uibase::test::UiDriver;

// ShowDialog returns only when the window is closed, so each test queues its actions before
// calling it. "FristRun" serves as the sign that the folder was confirmed.
class SetingDialogTest : public ::testing::Test {
 protected:
  ProfileService* profile() { return ProfileService::GetInstance(); }
  DialogTestEnv env_;
};

TEST_F(SetingDialogTest, ShowsTheFolderAndEitherButtonConfirmsIt) {
  for (const char16_t* button : {u"btnClose", u"btnOk"}) {
    // Reset in each pass, since the pass before has left it at 1.
    profile()->SetInteger("FristRun", 0);
    DialogTestEnv::ActOnActiveWindow([&](UiDriver& d) {
      EXPECT_EQ(d.Find(u"path_edit")->GetText(), profile()->GetRestoreCachePath().AsUTF16());
      // Still 0 while the window is open, which shows that confirming sets it and not merely
      // showing the window.
      EXPECT_EQ(profile()->GetInteger("FristRun"), 0);
      // Compared as strings, because comparing the two literals would compare their addresses.
      if (button == std::u16string(u"btnOk"))
        DialogTestEnv::SaveShot(d, "seting_dialog");
      d.Click(button);
    });
    EXPECT_EQ(SetingDialog::ShowDialog(nullptr), 1);
    EXPECT_EQ(profile()->GetInteger("FristRun"), 1);
  }
}

TEST_F(SetingDialogTest, EnterAndEscapeAnswerAsItsButtons) {
  // Enter presses "btnOk", Escape the close box: either confirms the folder.
  for (uibase::WPARAM key : {uibase::VK_RETURN, uibase::VK_ESCAPE}) {
    profile()->SetInteger("FristRun", 0);
    bool closed = false;
    DialogTestEnv::ActOnActiveWindow([&](UiDriver& d) {
      // Taken before the key is sent, because the window may be gone afterwards.
      const uibase::HWND hwnd = d.hwnd();
      d.Key(key);
      closed = !uibase::IsWindow(hwnd);
      // If the key did not close the window, it is closed here, so the test fails on |closed|
      // instead of waiting in ShowDialog.
      if (!closed)
        d.Click(u"btnOk");
    });
    EXPECT_EQ(SetingDialog::ShowDialog(nullptr), 1) << key;
    EXPECT_TRUE(closed) << key;
    EXPECT_EQ(profile()->GetInteger("FristRun"), 1) << key;
  }
}

TEST_F(SetingDialogTest, AChosenFolderIsStoredAppliedAndKept) {
  const base::FilePath chosen = env_.Temp().Append(std::string_view("restore here"));
  ASSERT_TRUE(base::CreateDirectory(chosen));
  DialogTestEnv::ActOnActiveWindow([&](UiDriver& d) {
    // Posted, so that this action can go on and queue the next one before the folder browser opens
    // and takes over.
    DialogTestEnv::PostClick(d, u"btnOpenFolder");
    DialogTestEnv::ActOnActiveWindow(
        [&](UiDriver& browser) {
          EXPECT_EQ(browser.Find(u"labTitle")->GetText(), u"从下面目录选择为导出目录:");
          browser.Find(u"editName")->SetText(chosen.AsUTF16());
          browser.Click(u"btnOk");
          // Back in the settings window once the browser is closed. The box must show the new
          // folder, and the close button confirms it just as "btnOk" would.
          DialogTestEnv::ActOnActiveWindow(
              [&](UiDriver& again) {
                EXPECT_EQ(again.Find(u"path_edit")->GetText(), chosen.AsUTF16());
                again.Click(u"btnClose");
              },
              u"path_edit");
        },
        u"listFiles");
  });
  SetingDialog::ShowDialog(nullptr);
  // The stored setting and the folder in use are read separately, so both have to follow the
  // choice.
  EXPECT_EQ(profile()->GetWideString("RestoreCachePath"), chosen.AsUTF16());
  EXPECT_EQ(profile()->GetRestoreCachePath(), chosen);
  EXPECT_EQ(profile()->GetInteger("FristRun"), 1);
}

TEST_F(SetingDialogTest, ACancelledBrowserChangesNothingAndDefaultRestoresTheFolder) {
  const base::FilePath defaultFolder = profile()->GetDefaultRestoreCachePath();
  const base::FilePath other = env_.Temp().Append(std::string_view("elsewhere"));
  profile()->SetWideString("RestoreCachePath", other.AsUTF16());
  // Writing the setting is not enough for this setup; applying it makes it the folder in use,
  // which the next line makes sure of.
  profile()->ApplyRestoreCachePath();
  ASSERT_EQ(profile()->GetRestoreCachePath(), other);
  DialogTestEnv::ActOnActiveWindow([&](UiDriver& d) {
    DialogTestEnv::PostClick(d, u"btnOpenFolder");
    DialogTestEnv::ActOnActiveWindow(
        [&](UiDriver& browser) {
          browser.Click(u"btnCancel");
          DialogTestEnv::ActOnActiveWindow(
              [&](UiDriver& again) {
                EXPECT_EQ(again.Find(u"path_edit")->GetText(), other.AsUTF16());
                EXPECT_EQ(profile()->GetRestoreCachePath(), other);
                again.Click(u"btnDefault");
                // The default shows in the box at once; the stored setting and the folder in use
                // are checked after "btnOk" has closed the window.
                EXPECT_EQ(again.Find(u"path_edit")->GetText(), defaultFolder.AsUTF16());
                again.Click(u"btnOk");
              },
              u"path_edit");
        },
        u"listFiles");
  });
  SetingDialog::ShowDialog(nullptr);
  EXPECT_EQ(profile()->GetRestoreCachePath(), defaultFolder);
  EXPECT_EQ(profile()->GetWideString("RestoreCachePath"), defaultFolder.AsUTF16());
}

}  // namespace
}  // namespace ui
