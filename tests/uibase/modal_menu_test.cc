/*
 * Runs modal dialogs, quit messages and popup menus against one owner window. ShowModal and
 * RunLoop::Run block, so whatever must happen inside them is posted to the message loop
 * beforehand, often as a task that posts another. Results are read from the return code, from the
 * messages the owner recorded and from whether the windows still exist. Time-outs run on the
 * environment's clock, which the tests push forward themselves.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/message_loop/message_loop.h"
#include "base/run_loop.h"
#include "tests/uibase/ui_test_window.h"
#include "uibase/menu.h"
#include "uibase/message_translator.h"
#include "uibase/paint_manager.h"
#include "uibase/window_system.h"

namespace uibase {
namespace {

// Keeps a visible 500 by 400 owner open for each test. Members are declared in the order they
// depend on each other: the environment reads the folder's path, and the owner needs the
// environment.
class ModalMenuTest : public ::testing::Test {
 protected:
  ModalMenuTest() : env_(skin_.path()) {
    skin_.Write("Owner.xml", R"(<Window size="500,400"><VerticalLayout><Button name="b"/></VerticalLayout></Window>)");
    skin_.Write("Dialog.xml", R"(<Window size="200,100"><VerticalLayout><Button name="ok"/></VerticalLayout></Window>)");
    skin_.Write("Menu.xml", R"(<Menu><MenuElement name="first" text="第一"/><MenuElement line="true"/>
                                  <MenuElement name="second" text="Second" ischeck="true"/></Menu>)");
    owner_.Create(nullptr, u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 500, 400);
    env_.RunUntilIdle();
  }
  ~ModalMenuTest() override {
    // A test may already have closed the owner, so the handle is checked first.
    if (IsWindow(owner_.GetHWND()))
      DestroyWindow(owner_.GetHWND());
  }
  test::SkinFolder skin_;
  test::UiTestEnvironment env_;
  test::TestWindow owner_{u"Owner.xml"};
};

TEST_F(ModalMenuTest, AModalLoopRunsTasksAndTimersDisablesTheOwnerAndReturnsTheCode) {
  test::TestWindow dialog(u"Dialog.xml");
  dialog.Create(owner_.GetHWND(), u"Dialog", WS_POPUP, WS_EX_TOOLWINDOW);
  ASSERT_TRUE(IsWindow(dialog.GetHWND()));
  // The tasks hold this and the other locals by reference, which works because ShowModal does not
  // return before the closing task has run.
  std::vector<std::string> seen;
  base::MessageLoop* loop = base::MessageLoop::current();
  loop->PostTask([&] {
    // Runs inside ShowModal, so it sees the owner as it is while the dialog is up.
    seen.push_back(IsWindowEnabled(owner_.GetHWND()) ? "owner enabled" : "owner disabled");
    // The timer belongs to the owner and not to the dialog, so it outlives the dialog and is
    // killed at the end of the test.
    SetTimer(owner_.GetHWND(), 9, 50);
  });
  // Another window's posted message runs inside the modal loop too.
  PostMessage(owner_.GetHWND(), WM_USER + 1, 0, 0);
  loop->PostDelayedTask([&] { env_.clock().Advance(base::TimeDelta::FromMilliseconds(60)); },
                        base::TimeDelta());
  loop->PostTask([&] {
    // Let the timer come due, then close with a code once it has fired.
    env_.clock().Advance(base::TimeDelta::FromMilliseconds(100));
    loop->PostTask([&] { dialog.Close(42); });
  });
  const UINT result = dialog.ShowModal();
  // The value given to Close comes back from ShowModal; by then the owner is enabled again and the
  // dialog's window is gone.
  EXPECT_EQ(result, 42u);
  EXPECT_EQ(seen, std::vector<std::string>{"owner disabled"});
  EXPECT_TRUE(IsWindowEnabled(owner_.GetHWND()));
  EXPECT_FALSE(IsWindow(dialog.GetHWND()));
  ASSERT_FALSE(owner_.custom.empty());
  // The owner is disabled for input but still receives posted messages, and this one was posted
  // before the modal loop began.
  EXPECT_EQ(owner_.custom[0].msg, WM_USER + 1);
  KillTimer(owner_.GetHWND(), 9);
}

TEST_F(ModalMenuTest, AModalWindowMayDeleteItselfWhenItCloses) {
  struct SelfDeleting : test::TestWindow {
    SelfDeleting() : test::TestWindow(u"Dialog.xml") {}
    void OnFinalMessage(HWND hwnd) override {
      // The base call writes to the object, so it has to come before the delete.
      test::TestWindow::OnFinalMessage(hwnd);
      delete this;
    }
  };
  // Must come from new, because OnFinalMessage deletes it; nothing here may touch the pointer
  // after ShowModal.
  auto* dialog = new SelfDeleting;
  dialog->Create(owner_.GetHWND(), u"Dialog", WS_POPUP, 0);
  base::MessageLoop::current()->PostTask([dialog] { dialog->Close(7); });
  // The object is deleted during this call, so the result cannot be read from one of its members
  // once the loop ends.
  EXPECT_EQ(dialog->ShowModal(), 7u);
}

// The nesting is outer loop, task, ShowModal, inner task. The quit is posted at the innermost
// level, so the modal loop meets it first and has to pass it on for outer.Run to return.
TEST_F(ModalMenuTest, AQuitMessageEndsTheModalLoopAndTheLoopOutside) {
  test::TestWindow dialog(u"Dialog.xml");
  dialog.Create(owner_.GetHWND(), u"Dialog", WS_POPUP, 0);
  base::MessageLoop* loop = base::MessageLoop::current();
  base::RunLoop outer;
  bool modal_returned = false;
  bool timed_out = false;
  auto over = std::make_shared<bool>(false);  // the test is done with its locals
  loop->PostTask([&] {
    loop->PostTask([&] {
      PostQuitMessage(3);
      // Should the quit be lost, the time-out closes the dialog and ends the
      // outer loop: the test fails instead of hanging.
      loop->PostDelayedTask([&, over] {
        // The flag is held by value through the shared pointer, so it is valid even if this task
        // runs after the test's locals, captured by reference, are gone.
        if (*over)
          return;
        timed_out = true;
        dialog.Close(0);
        outer.Quit();
      }, base::TimeDelta::FromSeconds(1));
      // Jumps past the one-second delay, so the time-out is due at once if the loops are still
      // running.
      env_.clock().Advance(base::TimeDelta::FromSeconds(2));
    });
    dialog.ShowModal();
    modal_returned = true;
  });
  outer.Run();
  *over = true;
  EXPECT_TRUE(modal_returned);
  EXPECT_FALSE(timed_out);
  int code = 0;
  // The quit code stays available after both loops have ended, until it is taken here.
  EXPECT_TRUE(MessageTranslator::TakeQuit(&code));
  EXPECT_EQ(code, 3);
  EXPECT_FALSE(IsWindow(dialog.GetHWND()));
}

TEST_F(ModalMenuTest, ADriverActionInsideALoopHandsAQuitOnToIt) {
  // A click whose handler posts the quit message, made from within the
  // program's loop: the driver's own run takes the message and must hand it on.
  base::MessageLoop* loop = base::MessageLoop::current();
  base::RunLoop outer;
  bool timed_out = false;
  loop->PostTask([&] {
    PostQuitMessage(5);
    // Runs a nested loop that meets the quit first. If it swallowed it, outer.Run would end only
    // through the time-out below.
    test::UiDriver(owner_.GetPaintManager()).RunUntilIdle();
    loop->PostDelayedTask([&] {
      timed_out = true;
      outer.Quit();
    }, base::TimeDelta::FromSeconds(1));
    env_.clock().Advance(base::TimeDelta::FromSeconds(2));
  });
  outer.Run();
  EXPECT_FALSE(timed_out);
  int code = 0;
  EXPECT_TRUE(MessageTranslator::TakeQuit(&code));
  EXPECT_EQ(code, 5);
}

TEST_F(ModalMenuTest, AMenuItemClickReachesTheOwnerAsMenuMessage) {
  CMenuWnd menu;
  menu.Init(nullptr, u"Menu.xml", POINT{50, 60}, owner_.GetPaintManager());
  env_.RunUntilIdle();
  ASSERT_TRUE(IsWindow(menu.GetHWND()));
  RECT rc;
  GetWindowRect(menu.GetHWND(), &rc);
  // With no alignment given, the point passed to Init becomes the menu's top left corner.
  EXPECT_EQ(rc.left, 50);
  EXPECT_EQ(rc.top, 60);
  test::UiDriver driver(menu.GetPaintManager());
  auto* second = driver.FindAs<CMenuElementUI>(u"second", u"MenuElement");
  ASSERT_NE(second, nullptr);
  // Comes from ischeck="true" in the markup.
  EXPECT_TRUE(second->GetChecked());
  ASSERT_TRUE(driver.Click(u"second"));
  ASSERT_EQ(owner_.custom.size(), 1u);
  // The command arrives as one message with the item's name in wparam and the element in lparam.
  EXPECT_EQ(owner_.custom[0].msg, WM_USER + 121);
  auto* name = reinterpret_cast<char16_t*>(owner_.custom[0].wparam);
  EXPECT_EQ(base::string16(name), u"second");
  // Only the address is compared; the element is not read after the click, which also closes the
  // menu.
  EXPECT_EQ(reinterpret_cast<CMenuElementUI*>(owner_.custom[0].lparam), second);
  // The receiver owns the name buffer. TestWindow merely stores the raw value, so the test frees
  // it, after the last use of name.
  CPaintManagerUI::FreeMemory(owner_.custom[0].wparam);
  EXPECT_FALSE(IsWindow(menu.GetHWND()));
}

TEST_F(ModalMenuTest, AClickOutsideTheMenuClosesItWithoutACommand) {
  CMenuWnd menu;
  menu.Init(nullptr, u"Menu.xml", POINT{450, 350}, owner_.GetPaintManager(), nullptr,
            eMenuAlignment_Right | eMenuAlignment_Bottom);
  env_.RunUntilIdle();
  RECT rc;
  GetWindowRect(menu.GetHWND(), &rc);
  // With right and bottom alignment the point is the opposite corner, so the menu grows up and to
  // the left from 450,350.
  EXPECT_EQ(rc.right, 450);
  EXPECT_EQ(rc.bottom, 350);
  test::UiDriver owner_driver(owner_.GetPaintManager());
  // The click goes to the owner's window near its top left corner, away from the menu.
  owner_driver.ClickAt(POINT{5, 5});
  EXPECT_FALSE(IsWindow(menu.GetHWND()));
  EXPECT_TRUE(owner_.custom.empty());
}

}  // namespace
}  // namespace uibase
