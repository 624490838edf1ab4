// The About window: its texts, and Escape closes it as its close box does.
#include "dui/AboutDialog.h"

#include <gtest/gtest.h>

#include "tests/vesterly/dui/dialog_test_env.h"

namespace ui {
namespace {

using dialog_test::DialogTestEnv;
using uibase::test::UiDriver;

TEST(AboutDialogTest, EscapeClosesIt) {
  DialogTestEnv env;
  bool closed = false;
  DialogTestEnv::ActOnActiveWindow([&](UiDriver& d) {
    EXPECT_EQ(d.Find(u"lab_centent_title")->GetText(), u"Tolvane V1.1.0.1");
    const uibase::HWND hwnd = d.hwnd();
    d.Key(uibase::VK_ESCAPE);
    closed = !uibase::IsWindow(hwnd);
    if (!closed) d.Click(u"btnClose");
  });
  EXPECT_EQ(AboutDialog::ShowDialog(nullptr), 1);
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace ui
