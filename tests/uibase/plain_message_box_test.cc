/*
 * Opens the plain message box on an empty skin folder and answers it in four ways: the OK button,
 * Enter, Escape and a close message. The box blocks its caller, so the answer is posted first and
 * runs inside the box's own loop, where it also copies the visibility and texts into the fixture.
 * The test compares those copies after the box has gone.
 */
#include "uibase/plain_message_box.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/message_loop/message_loop.h"
#include "tests/uibase/ui_test_window.h"
#include "uibase/paint_manager.h"
#include "uibase/window_system.h"

namespace uibase {
namespace {

// The box runs on an empty skin folder: nothing of a skin is there to use.
class PlainMessageBoxTest : public ::testing::Test {
 protected:
  PlainMessageBoxTest() : env_(skin_.path()) {}

  // Shows the box and, once it is up, runs |answer| on its driver.
  UINT ShowAndAnswer(const base::string16& text,
                     const std::function<void(test::UiDriver&)>& answer) {
    // Capturing by reference works because this function stays blocked in ShowPlainMessageBox
    // while the task runs.
    base::MessageLoop::current()->PostTask([&] {
      std::vector<HWND> windows = WindowSystem::Get()->AllWindows();
      ASSERT_FALSE(windows.empty());
      // The box is taken to be the last window in the list.
      box_ = windows.back();
      test::UiDriver driver(CPaintManagerUI::FromWindow(box_));
      shown_ = IsWindowVisible(box_);
      // A missing label gives an empty string, so the comparison fails later instead of a null
      // pointer being read here.
      seen_text_ = driver.Find(u"labText") ? driver.Find(u"labText")->GetText() : u"";
      seen_title_ = driver.Find(u"labTitle") ? driver.Find(u"labTitle")->GetText() : u"";
      answer(driver);
    });
    return ShowPlainMessageBox(nullptr, text, u"Error");
  }

  test::SkinFolder skin_;
  test::UiTestEnvironment env_;
  HWND box_ = nullptr;
  bool shown_ = false;
  base::string16 seen_text_;
  base::string16 seen_title_;
};

TEST_F(PlainMessageBoxTest, ShowsTheTextWithoutASkinAndEndsOnEveryWayOut) {
  struct Case {
    const char* way;
    std::function<void(test::UiDriver&)> answer;
  } cases[] = {
      {"OK button",
       [](test::UiDriver& d) {
         // The folder has to exist before the picture is saved, and the picture is taken before
         // the click closes the box.
         std::filesystem::create_directories(TOLVANE_SHOTS_DIR);
         EXPECT_TRUE(d.SavePng(std::string(TOLVANE_SHOTS_DIR) + "/plain_message_box.png"));
         EXPECT_TRUE(d.Click(u"btnOk"));
       }},
      {"Enter", [](test::UiDriver& d) { d.Key(VK_RETURN); }},
      {"Escape", [](test::UiDriver& d) { d.Key(VK_ESCAPE); }},
      {"window manager", [](test::UiDriver& d) { PostMessage(d.hwnd(), WM_CLOSE, 0, 0); }},
  };
  for (const Case& c : cases) {
    // Forgets the handle from the previous case.
    box_ = nullptr;
    // Escape and closing the window also give IDOK, since the box offers no other answer.
    EXPECT_EQ(ShowAndAnswer(u"资源损坏，请重新安装Tolvane!", c.answer), static_cast<UINT>(IDOK))
        << c.way;
    EXPECT_TRUE(shown_) << c.way;
    EXPECT_EQ(seen_text_, u"资源损坏，请重新安装Tolvane!") << c.way;
    EXPECT_EQ(seen_title_, u"Error") << c.way;
    EXPECT_FALSE(IsWindow(box_)) << c.way;
  }
}

}  // namespace
}  // namespace uibase
