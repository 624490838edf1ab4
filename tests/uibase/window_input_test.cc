/*
 * Drives one window, built afresh from kLayout for each test, with mouse, keyboard, timer and
 * posted-message input, and checks what its controls do. Input goes in through UiDriver, or
 * straight to WindowSystem when a test needs single messages. The window appends what it is told
 * to its notes, keys and custom lists, which tests compare with exact sequences. Because notes
 * pile up from creation on, a test empties them with TakeNotes before the action it measures.
 * Posted work is seen only after RunUntilIdle or Advance has run the loop.
 */
#include <gtest/gtest.h>

#include "base/message_loop/message_loop.h"
#include "tests/uibase/ui_test_window.h"
#include "uibase/container.h"
#include "uibase/edit.h"
#include "uibase/list.h"
#include "uibase/option.h"
#include "uibase/paint_manager.h"
#include "uibase/window_system.h"

namespace uibase {
namespace {

// Tests depend on this arrangement: btn and Btn differ only in case, o1 and o2 share the group g,
// and the list rows r0, r1 and r2 have the indexes 0, 1 and 2. The fixed rows are 30 high each, so
// the list begins at 120.
constexpr char kLayout[] = R"(<Window size="400,300" caption="0,0,0,30" sizebox="4,4,4,4">
  <Font id="0" size="12" default="true"/>
  <VerticalLayout>
    <HorizontalLayout name="caption" height="30"><Label name="title" text="T"/>
      <Button name="btnX" width="30"/></HorizontalLayout>
    <HorizontalLayout height="30">
      <Button name="btn" text="Go" width="80"/>
      <Button name="off" text="Off" width="80" enabled="false"/>
      <Button name="Btn" width="80"/>
    </HorizontalLayout>
    <HorizontalLayout height="30">
      <Option name="o1" group="g" width="60"/><Option name="o2" group="g" width="60"/>
      <CheckBox name="chk" width="60"/>
    </HorizontalLayout>
    <HorizontalLayout height="30"><Edit name="e1" width="120"/><Edit name="e2" width="120"/></HorizontalLayout>
    <List name="list" menu="true"><ListLabelElement name="r0" text="zero"/><ListLabelElement name="r1" text="one"/>
      <ListContainerElement name="r2" height="24"><Label name="deco" text="deco" mouse="false"/></ListContainerElement></List>
  </VerticalLayout>
</Window>)";

class WindowInputTest : public ::testing::Test {
 protected:
  // The skin file must be on disk before Create, which loads the layout by its name. The driver
  // needs the paint manager of the created window, so it comes after that.
  WindowInputTest() : env_(skin_.path()) {
    skin_.Write("Test.xml", kLayout);
    window_ = new test::TestWindow(u"Test.xml");
    window_->Create(nullptr, u"Test", WS_POPUP | WS_VISIBLE | WS_MAXIMIZEBOX, 0, 100, 100, 400, 300);
    driver_ = std::make_unique<test::UiDriver>(window_->GetPaintManager());
    env_.RunUntilIdle();
  }
  // Some tests destroy the window themselves, hence the IsWindow check. The window object is
  // deleted here in the body, while env_ still exists, since members are destroyed only after the
  // body has run.
  ~WindowInputTest() override {
    if (IsWindow(window_->GetHWND()))
      DestroyWindow(window_->GetHWND());
    delete window_;
  }
  // Returns the notes since the last call and clears them, so two calls around an action isolate
  // its effect. Focus notes are left out because clicks also move the focus, which would clutter
  // the expected lists.
  std::vector<std::string> TakeNotes() {
    std::vector<std::string> out;
    for (const std::string& n : window_->notes) {
      // With position 0, rfind can match only at the start, so this is a prefix test.
      if (n.rfind("setfocus", 0) != 0 && n.rfind("killfocus", 0) != 0)
        out.push_back(n);
    }
    window_->notes.clear();
    return out;
  }
  // Declaration order matters: env_ is constructed from skin_.path(), so skin_ has to stay above
  // it.
  test::SkinFolder skin_;
  test::UiTestEnvironment env_;
  test::TestWindow* window_;
  std::unique_ptr<test::UiDriver> driver_;
};

TEST_F(WindowInputTest, LayoutSizesTheWindowAndWindowInitComesOnce) {
  RECT rc;
  GetClientRect(window_->GetHWND(), &rc);
  EXPECT_EQ(RectWidth(rc), 400);
  EXPECT_EQ(RectHeight(rc), 300);
  // Input after start-up gives a second windowinit a chance to appear. The notes are not cleared
  // first, so the one sent during the fixture's start is counted as well.
  driver_->Click(u"btn");
  int inits = 0;
  for (const std::string& n : window_->notes)
    inits += n.rfind("windowinit", 0) == 0;
  EXPECT_EQ(inits, 1);
}

TEST_F(WindowInputTest, ClicksReachTheEnabledControlUnderTheMouse) {
  TakeNotes();
  ASSERT_TRUE(driver_->Click(u"btn"));
  EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"click btn", "OnClick btn"}));
  driver_->Click(u"off");
  EXPECT_TRUE(TakeNotes().empty());
  // Names are exact: "Btn" is another control.
  driver_->Click(u"Btn");
  EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"click Btn", "OnClick Btn"}));
}

// Sends the messages singly so that press and release can be at different points. The button's row
// is 30 high, so 100 pixels further down is over the list. The empty notes show that neither the
// button nor the list row under the release reports a click.
TEST_F(WindowInputTest, APressReleasedOutsideIsNoClick) {
  TakeNotes();
  POINT in = test::UiDriver::CenterOf(driver_->Find(u"btn"));
  WindowSystem* ws = WindowSystem::Get();
  ws->OnInput(window_->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(in.x, in.y));
  ws->OnInput(window_->GetHWND(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(in.x, in.y + 100));
  ws->OnInput(window_->GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(in.x, in.y + 100));
  env_.RunUntilIdle();
  EXPECT_TRUE(TakeNotes().empty());
}

TEST_F(WindowInputTest, OptionsSendClickBeforeTheStateChangesAndExcludeTheirGroup) {
  auto* o1 = driver_->FindAs<COptionUI>(u"o1", u"Option");
  auto* o2 = driver_->FindAs<COptionUI>(u"o2", u"Option");
  std::vector<bool> state_at_click;
  // Samples the selection while the click is being sent. The recorded false, followed by
  // IsSelected being true after the click, proves that the state changes after the notification.
  o1->OnNotify.push_back([&](TNotifyUI* msg) {
    if (msg->sType == u"click")
      state_at_click.push_back(o1->IsSelected());
    return true;
  });
  TakeNotes();
  driver_->Click(u"o1");
  EXPECT_EQ(state_at_click, std::vector<bool>{false});
  EXPECT_TRUE(o1->IsSelected());
  EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"click o1", "OnClick o1", "selectchanged o1"}));
  driver_->Click(u"o2");
  EXPECT_TRUE(o2->IsSelected());
  EXPECT_FALSE(o1->IsSelected());
  // A grouped option stays selected when clicked again; a tick box toggles.
  driver_->Click(u"o2");
  EXPECT_TRUE(o2->IsSelected());
  auto* chk = driver_->FindAs<CCheckBoxUI>(u"chk", u"CheckBox");
  driver_->Click(u"chk");
  EXPECT_TRUE(chk->GetCheck());
  driver_->Click(u"chk");
  EXPECT_FALSE(chk->GetCheck());
  // Selecting without the event sends nothing.
  TakeNotes();
  chk->Selected(true, false);
  EXPECT_TRUE(TakeNotes().empty());
}

// A group holds the options of the window's tree: one added later joins it,
// one taken out or deleted leaves it, and another window's are apart.
TEST_F(WindowInputTest, AGroupIsTheOptionsInTheWindowsTree) {
  auto* o1 = driver_->FindAs<COptionUI>(u"o1", u"Option");
  auto* row = static_cast<CContainerUI*>(o1->GetParent()->GetInterface(u"Container"));
  ASSERT_NE(row, nullptr);
  auto* added = new COptionUI;
  // The group is set while the option has no parent, so joining has to happen when it is added to
  // the tree.
  added->SetGroup(u"g");
  row->Add(added);
  o1->Selected(true);
  added->Selected(true);
  EXPECT_FALSE(o1->IsSelected()) << "an option added later belongs to the group";

  // Taken out of the tree (not deleted) it is no longer unselected by the others.
  row->Remove(added, true);
  o1->Selected(true);
  EXPECT_TRUE(added->IsSelected());
  // Removing with true left the option with the test, which must delete it. If the group still
  // held the pointer, selecting o2 next would reach a deleted object.
  delete added;
  auto* o2 = driver_->FindAs<COptionUI>(u"o2", u"Option");
  // o1 was selected just before, so this also shows that the remaining two still exclude each
  // other.
  o2->Selected(true);
  EXPECT_FALSE(o1->IsSelected()) << "a deleted option has left the group";

  // The same group name in another window is another group.
  auto* other = new test::TestWindow(u"Test.xml");
  other->Create(nullptr, u"Other", WS_POPUP, 0, 0, 0, 400, 300);
  auto* far = static_cast<COptionUI*>(
      other->GetPaintManager()->FindControl(u"o1")->GetInterface(u"Option"));
  // At this point o2 is selected in the first window; a group shared by name alone would unselect
  // it.
  far->Selected(true);
  EXPECT_TRUE(o2->IsSelected());
  DestroyWindow(other->GetHWND());
  delete other;
}

TEST_F(WindowInputTest, EnterAndEscapeGoToTheDefaultKeyHandlerAndEscapeIsConsumed) {
  auto* e1 = driver_->FindAs<CEditUI>(u"e1", u"Edit");
  e1->SetFocus();
  TakeNotes();
  driver_->Key(VK_RETURN);
  driver_->Key(VK_ESCAPE);
  // A plain letter is the contrast: it must not appear among the keys given to the default
  // handler.
  driver_->Key('A');
  EXPECT_EQ(window_->keys, (std::vector<int>{VK_RETURN, VK_ESCAPE}));
  // Enter was not consumed, so the edit saw it too.
  EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"return e1"}));
}

TEST_F(WindowInputTest, TabMovesFocusAndTypingGoesToTheFocusedEdit) {
  driver_->Click(u"e1");
  driver_->Type(u"ab中文");
  // Backspace removes one whole character, leaving "ab中" from "ab中文". Tab then moves on to e2,
  // which receives the "x".
  driver_->Key(VK_BACK);
  driver_->Key(VK_TAB);
  driver_->Type(u"x");
  EXPECT_EQ(driver_->Find(u"e1")->GetText(), u"ab中");
  EXPECT_EQ(driver_->Find(u"e2")->GetText(), u"x");
  EXPECT_EQ(window_->GetPaintManager()->GetFocus(), driver_->Find(u"e2"));
}

TEST_F(WindowInputTest, ListRowsSelectAndTheListSendsItsMenu) {
  auto* list = driver_->FindAs<CListUI>(u"list", u"List");
  TakeNotes();
  driver_->Click(u"r1");
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"itemselect list", "itemclick r1"}));
  // The clicked list takes the arrow keys.
  driver_->Key(VK_DOWN);
  EXPECT_EQ(list->GetCurSel(), 2);
  driver_->Key(VK_HOME);
  EXPECT_EQ(list->GetCurSel(), 0);
  driver_->Click(u"r1");
  TakeNotes();
  // A label that takes no mouse lets its row have the click.
  driver_->Click(u"deco");
  EXPECT_EQ(list->GetCurSel(), 2);
  EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"itemselect list", "itemclick r2"}));
  driver_->RightClick(u"r0");
  EXPECT_EQ(list->GetCurSel(), 0);
  // Only the last note is checked, because the right click also changes the selection and may note
  // that first.
  auto notes = TakeNotes();
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), "menu list");
}

TEST_F(WindowInputTest, CaptionDoubleClickMaximisesAndRestores) {
  POINT title = test::UiDriver::CenterOf(driver_->Find(u"title"));
  driver_->DoubleClickAt(title);
  EXPECT_TRUE(IsZoomed(window_->GetHWND()));
  driver_->DoubleClickAt(title);
  EXPECT_FALSE(IsZoomed(window_->GetHWND()));
  // A button in the caption is no caption.
  driver_->DoubleClick(u"btnX");
  EXPECT_FALSE(IsZoomed(window_->GetHWND()));
}

TEST_F(WindowInputTest, CustomMessagesReachTheWindowAndAMessageForAGoneWindowIsDropped) {
  PostMessage(window_->GetHWND(), WM_USER + 7, 1, 2);
  env_.RunUntilIdle();
  ASSERT_EQ(window_->custom.size(), 1u);
  EXPECT_EQ(window_->custom[0].wparam, 1u);
  HWND gone = window_->GetHWND();
  // The message must be queued while the handle is still valid and the window destroyed before the
  // loop runs; otherwise PostMessage itself would fail and nothing would be dropped from the
  // queue.
  PostMessage(gone, WM_USER + 8, 0, 0);
  DestroyWindow(gone);
  env_.RunUntilIdle();
  EXPECT_EQ(window_->custom.size(), 1u);
  EXPECT_TRUE(window_->final_message);
  EXPECT_FALSE(PostMessage(gone, WM_USER + 9, 0, 0));
}

TEST_F(WindowInputTest, ATaskForAGoneWindowIsDropped) {
  int runs = 0;
  window_->PostTask([&] { ++runs; });
  env_.RunUntilIdle();
  // The first task ran because the loop turned while the window was alive. This one is still
  // waiting when the window goes, so the count stays at 1.
  window_->PostTask([&] { ++runs; });
  DestroyWindow(window_->GetHWND());
  env_.RunUntilIdle();
  EXPECT_EQ(runs, 1);
}

TEST_F(WindowInputTest, ControlTimersRunOnTheClockAndDieWithTheirControl) {
  // Counts only timer events with the id 5 and passes nothing on to the base class. The counter
  // lives in the test, so it can still be read after the control has been removed.
  struct Ticker : CControlUI {
    int* ticks;
    explicit Ticker(int* t) : ticks(t) {}
    void DoEvent(TEventUI& e) override {
      if (e.Type == UIEVENT_TIMER && e.wParam == 5)
        ++*ticks;
    }
  };
  int ticks = 0;
  auto* list = driver_->FindAs<CListUI>(u"list", u"List");
  auto* ticker = new Ticker(&ticks);
  list->Add(ticker);
  window_->GetPaintManager()->SetTimer(ticker, 5, 100);
  // With a period of 100, ticks fall at 100, 200 and 300, so 350 gives three. The 500 after the
  // removal would add five more if the timer had survived.
  env_.Advance(350);
  EXPECT_EQ(ticks, 3);
  list->Remove(ticker);
  env_.Advance(500);
  EXPECT_EQ(ticks, 3);
}

TEST_F(WindowInputTest, WheelScrollsTheListUnderTheMouse) {
  auto* list = driver_->FindAs<CListUI>(u"list", u"List");
  // The list is about 180 pixels high, so 200 rows are far more than fit and there is room to
  // scroll.
  for (int i = 0; i < 200; ++i) {
    auto* row = new CListLabelElementUI;
    row->SetText(u"row");
    list->Add(row);
  }
  env_.RunUntilIdle();
  POINT p = test::UiDriver::CenterOf(list);
  driver_->Wheel(p, -2);
  EXPECT_GT(list->GetScrollPos().cy, 0);
  const int down = list->GetScrollPos().cy;
  // One notch back after two down must lessen the offset. How far a notch scrolls is left open.
  driver_->Wheel(p, 1);
  EXPECT_LT(list->GetScrollPos().cy, down);
}

}  // namespace
}  // namespace uibase
