/*
 * Drives DuiMessageBox::Show, which blocks in a modal loop until the box closes, with simulated
 * keys and clicks. ShowAndAct posts the action before it calls Show, so the action runs inside
 * that loop and has to close the box for Show to return. The results checked are 1 for the OK
 * button or Enter, 2 for cancel, Escape or any way of closing the window, and 0 when no box could
 * be made. Two tests point the skin at another folder to change the layout or take it away.
 */
#include "dui/DuiMessageBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/message_loop/message_loop.h"
#include "tests/uibase/ui_test_window.h"
#include "base/files/file_util.h"
#include "uibase/button.h"
#include "uibase/label.h"
#include "uibase/paint_manager.h"
#include "uibase/render_engine.h"
#include "uibase/skin_resources.h"

namespace ui {
namespace {

using uibase::test::UiDriver;
using uibase::test::UiTestEnvironment;

// Runs |act| on the open box from inside its modal loop.
int32_t ShowAndAct(const base::string16& text, uint32_t style,
                   std::function<void(UiDriver&)> act) {
  // Posting has to come first, since Show does not return while the box is open. When the task
  // runs, the box is the active window, which is how its paint manager is found without a handle
  // from Show.
  base::MessageLoop::current()->PostTask([act] {
    uibase::HWND box = uibase::GetActiveWindow();
    uibase::CPaintManagerUI* manager = uibase::CPaintManagerUI::FromWindow(box);
    ASSERT_NE(manager, nullptr);
    UiDriver driver(manager);
    act(driver);
  });
  return DuiMessageBox::Show(nullptr, text, style);
}

// What the display does when the window manager's close box is pressed.
void CloseByWindowManager(UiDriver& d) {
  uibase::WindowSystem::Get()->OnInput(d.hwnd(), uibase::WM_SYSCOMMAND, uibase::SC_CLOSE, 0);
  d.RunUntilIdle();
}

// Moves the focus with Tab to the named button, then presses Enter.
void TabThenEnter(UiDriver& d, const char16_t* name) {
  // No Tab is sent if the button already has the focus. The limit of five ends the loop when the
  // focus never gets there, and the check below then reports it.
  for (int i = 0; i < 5 && d.manager()->GetFocus() != d.Find(name); ++i)
    d.Key(uibase::VK_TAB);
  EXPECT_EQ(d.manager()->GetFocus(), d.Find(name));
  d.Key(uibase::VK_RETURN);
}

class MessageBoxTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so the environment is given the real skin path again
  // after a test that called UseFolder.
  MessageBoxTest() : env_(std::string(TOLVANE_SOURCE_DIR) + "/resource/skin") {}
  UiTestEnvironment env_;
};

TEST_F(MessageBoxTest, StylesChooseTheButtonsAndTheirCaptions) {
  // Styles 2, 4 and 6 ask 是/否, 1 and 3 offer 确定/取消, and 0 has the OK button alone. A null cancel
  // caption skips the text check for the hidden button.
  struct Case {
    uint32_t style;
    bool cancel_shown;
    const char16_t* ok;
    const char16_t* cancel;
  } cases[] = {
      {0, false, u"确定", nullptr}, {1, true, u"确定", u"取消"}, {2, true, u"是", u"否"},
      {3, true, u"确定", u"取消"},  {4, true, u"是", u"否"},    {6, true, u"是", u"否"},
  };
  for (const Case& c : cases) {
    int32_t result = ShowAndAct(u"text", c.style, [&](UiDriver& d) {
      EXPECT_EQ(d.Find(u"btnOk")->GetText(), c.ok) << c.style;
      EXPECT_EQ(d.Find(u"btnCancel")->IsVisible(), c.cancel_shown) << c.style;
      if (c.cancel) {
        EXPECT_EQ(d.Find(u"btnCancel")->GetText(), c.cancel) << c.style;
      }
      EXPECT_EQ(d.Find(u"mainTitle")->GetText(), u"提示");
      EXPECT_EQ(uibase::GetWindowText(d.hwnd()), u"提示");
      d.Click(u"btnOk");
    });
    EXPECT_EQ(result, 1) << c.style;
  }
}

TEST_F(MessageBoxTest, ALayoutWithOneOfTheTwoButtonsStillGetsItsCaption) {
  uibase::test::SkinFolder skin;
  // The "?" captions are placeholders: a different text at the end proves that the box set it,
  // even though the other button is absent from the layout.
  skin.Write("MsgBox.xml", R"(<Window size="300,120"><VerticalLayout>
      <Text name="labText"/><Button name="btnOk" text="?"/></VerticalLayout></Window>)");
  uibase::SkinResources::UseFolder(skin.path());
  struct Case {
    uint32_t style;
    const char16_t* ok;
  } cases[] = {{0, u"确定"}, {1, u"确定"}, {4, u"是"}};
  for (const Case& c : cases) {
    base::string16 caption;
    ShowAndAct(u"text", c.style, [&](UiDriver& d) {
      caption = d.Find(u"btnOk")->GetText();
      d.Click(u"btnOk");
    });
    EXPECT_EQ(caption, c.ok) << c.style;
  }

  skin.Write("MsgBox.xml", R"(<Window size="300,120"><VerticalLayout>
      <Text name="labText"/><Button name="btnCancel" text="?"/></VerticalLayout></Window>)");
  // The folder is set again after the rewrite, before the next box is built from it. Now only
  // btnCancel exists, and style 4 must still caption it 否 and return 2.
  uibase::SkinResources::UseFolder(skin.path());
  base::string16 caption;
  EXPECT_EQ(ShowAndAct(u"question?", 4, [&](UiDriver& d) {
              caption = d.Find(u"btnCancel")->GetText();
              d.Click(u"btnCancel");
            }),
            2);
  EXPECT_EQ(caption, u"否");
}

TEST_F(MessageBoxTest, KeysAndButtonsGiveTheResults) {
  struct Case {
    const char* what;
    uint32_t style;
    std::function<void(UiDriver&)> act;
    // Style 0 also gives 2 for Escape and for closing, though it shows no cancel button, so a
    // caller of a one-button box can get either 1 or 2.
    int32_t result;
  } cases[] = {
      {"Enter, style 4", 4, [](UiDriver& d) { d.Key(uibase::VK_RETURN); }, 1},
      {"Escape, style 4", 4, [](UiDriver& d) { d.Key(uibase::VK_ESCAPE); }, 2},
      {"Escape, style 0", 0, [](UiDriver& d) { d.Key(uibase::VK_ESCAPE); }, 2},
      {"cancel button", 4, [](UiDriver& d) { d.Click(u"btnCancel"); }, 2},
      {"close box, style 0", 0, [](UiDriver& d) { d.Click(u"btnClose"); }, 2},
      {"close box, style 4", 4, [](UiDriver& d) { d.Click(u"btnClose"); }, 2},
      {"Tab to 是, Enter", 4, [](UiDriver& d) { TabThenEnter(d, u"btnOk"); }, 1},
      {"Tab to 否, Enter", 4, [](UiDriver& d) { TabThenEnter(d, u"btnCancel"); }, 2},
      {"window manager's close, style 0", 0, CloseByWindowManager, 2},
      {"window manager's close, style 4", 4, CloseByWindowManager, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShowAndAct(u"question?", c.style, c.act), c.result) << c.what;
}

TEST_F(MessageBoxTest, DoubleClickingTheCaptionKeepsTheSize) {
  uibase::RECT before{}, after{};
  ShowAndAct(u"text", 0, [&](UiDriver& d) {
    uibase::GetWindowRect(d.hwnd(), &before);
    d.DoubleClickAt(uibase::POINT{60, 20});
    uibase::GetWindowRect(d.hwnd(), &after);
    EXPECT_FALSE(uibase::IsZoomed(d.hwnd()));
    d.Click(u"btnOk");
  });
  EXPECT_EQ(before, after);
  // Two rectangles left at zero would also compare equal, so this makes sure a real size was read.
  EXPECT_GT(uibase::RectWidth(before), 0);
}

TEST_F(MessageBoxTest, ALineBreakShowsTwoLines) {
  ShowAndAct(u"first\r\nsecond", 0, [&](UiDriver& d) {
    uibase::CControlUI* lab = d.Find(u"labText");
    EXPECT_EQ(lab->GetText(), u"first\r\nsecond");
    const int one = uibase::CRenderEngine::GetTextSize(d.manager(), u"first", lab->GetFont(),
                                                      uibase::DT_WORDBREAK, 300).cy;
    const int two = uibase::CRenderEngine::GetTextSize(d.manager(), lab->GetText(), lab->GetFont(),
                                                      uibase::DT_WORDBREAK, 300).cy;
    // Both texts are measured at the same width of 300. If one line is 16 high, two must reach at
    // least 30; a break that was ignored would give about 16.
    EXPECT_GE(two, 2 * one - 2);
    d.Key(uibase::VK_RETURN);
  });
}

TEST_F(MessageBoxTest, TheBoxGrowsToShowItsWholeText) {
  // The message that tells of a damaged key file, with where it was kept.
  const base::string16 text =
      u"密钥文件无法读取(原文件已改名为 /home/someone/.local/state/KZTRecovery/User/data/"
      u"locales.dat.bad3 保留)，已生成新的密钥。用原密钥保存的扫描数据将无法读取。";
  uibase::RECT shortBox{}, longBox{};
  ShowAndAct(u"text", 0, [&](UiDriver& d) {
    uibase::GetWindowRect(d.hwnd(), &shortBox);
    d.Key(uibase::VK_RETURN);
  });
  ShowAndAct(text, 0, [&](UiDriver& d) {
    uibase::GetWindowRect(d.hwnd(), &longBox);
    d.RunUntilIdle();
    uibase::CLabelUI* lab = static_cast<uibase::CLabelUI*>(d.Find(u"labText"));
    const uibase::RECT at = lab->GetPos();
    const uibase::RECT pad = lab->GetTextPadding();
    // The text wraps within the label less its side padding, so the needed height is measured at
    // that width. A label 280 wide with padding of 10 on each side leaves 260.
    const int width = uibase::RectWidth(at) - pad.left - pad.right;
    const int needs = uibase::CRenderEngine::GetTextSize(d.manager(), text, lab->GetFont(),
                                                        lab->GetTextStyle(), width).cy;
    // Every line of it has room, the last one too.
    EXPECT_GE(uibase::RectHeight(at) - pad.top - pad.bottom, needs);
    const std::string shots = std::string(TOLVANE_PROGRAM_DIR) + "/../shots";
    base::CreateDirectory(base::FilePath(shots));
    EXPECT_TRUE(d.SavePng(shots + "/message_box_long_text.png"));
    d.Key(uibase::VK_RETURN);
  });
  // Long text may only make the box taller; the width stays that of the short box.
  EXPECT_EQ(uibase::RectWidth(longBox), uibase::RectWidth(shortBox));
  EXPECT_GT(uibase::RectHeight(longBox), uibase::RectHeight(shortBox));
}

TEST_F(MessageBoxTest, TheOwnerIsDisabledWhileTheBoxIsOpen) {
  uibase::test::TestWindow owner(u"MsgBox.xml");
  owner.Create(nullptr, u"Owner", uibase::WS_POPUP | uibase::WS_VISIBLE, 0);
  // Starts as true so that the check after Show fails if the task never ran.
  bool enabled_inside = true;
  // Posted by hand because ShowAndAct always passes a null owner.
  base::MessageLoop::current()->PostTask([&] {
    enabled_inside = uibase::IsWindowEnabled(owner.GetHWND());
    uibase::CPaintManagerUI* m = uibase::CPaintManagerUI::FromWindow(uibase::GetActiveWindow());
    UiDriver(m).Click(u"btnOk");
  });
  EXPECT_EQ(DuiMessageBox::Show(owner.GetHWND(), u"x", 0), 1);
  EXPECT_FALSE(enabled_inside);
  EXPECT_TRUE(uibase::IsWindowEnabled(owner.GetHWND()));
  uibase::DestroyWindow(owner.GetHWND());
}

TEST_F(MessageBoxTest, ABoxWithoutItsLayoutCannotBeMade) {
  uibase::SkinResources::UseFolder("/nonexistent");
  // No action is posted here: without a layout Show returns 0 with no box to close, which callers
  // can tell from the answers 1 and 2.
  EXPECT_EQ(DuiMessageBox::Show(nullptr, u"x", 0), 0);
}

}  // namespace
}  // namespace ui
