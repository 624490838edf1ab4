/*
 * Checks how a window routes clicks to handlers bound by control name, sets control texts, and
 * enters itself with the language manager, and how pages are registered by id. The fixture writes
 * a small skin but leaves creating the window to each test, so that bindings can be made first.
 * The overrides and the bound handlers write to one log, whose order shows who ran and when.
 */
#include "dui/WindowBase.h"

#include <gtest/gtest.h>

#include "common/LanguageManager.h"
#include "dui/BaseWidget.h"
#include "tests/uibase/ui_test_window.h"
#include "uibase/label.h"

namespace ui {
namespace {

using uibase::test::SkinFolder;
using uibase::test::UiDriver;
using uibase::test::UiTestEnvironment;

class BoundWindow : public WindowBase {
 public:
  void OnWindowInit() override { log.push_back("OnWindowInit"); }
  void OnClick(uibase::TNotifyUI& msg) override {
    log.push_back("library OnClick " + base::UTF16ToUTF8(msg.pSender->GetName()));
  }
  std::vector<std::string> log;

 protected:
  const char16_t* GetWindowClassName() const override { return u"BoundWindow"; }
  base::string16 GetSkinFile() override { return u"Bound.xml"; }
};

class WindowBaseTest : public ::testing::Test {
 protected:
  // The environment takes its path from the skin folder, so skin_ has to stay declared before
  // env_.
  WindowBaseTest() : env_(skin_.path()) {
    // Two of the buttons differ only in the case of their names, for the test of exact matching.
    skin_.Write("Bound.xml", R"(<Window size="300,100"><HorizontalLayout>
        <Button name="btnGo" width="60"/><Button name="btngo" width="60"/><Button name="other" width="60"/>
        <Label name="lab" text="before"/></HorizontalLayout></Window>)");
  }
  void Create() {
    window_.Create(nullptr, u"Bound", uibase::WS_POPUP | uibase::WS_VISIBLE, 0);
    env_.RunUntilIdle();
  }
  ~WindowBaseTest() override {
    // One test never creates this window, so there may be nothing to destroy.
    if (uibase::IsWindow(window_.GetHWND()))
      uibase::DestroyWindow(window_.GetHWND());
  }
  SkinFolder skin_;
  UiTestEnvironment env_;
  BoundWindow window_;
};

TEST_F(WindowBaseTest, TheFirstBindingOfANameRunsAndTheLibraryHandlesTheClickAfterIt) {
  window_.BindClick(u"btnGo", [&](uibase::TNotifyUI&) { window_.log.push_back("first"); });
  window_.BindClick(u"btnGo", [&](uibase::TNotifyUI&) { window_.log.push_back("second"); });
  window_.BindEvent(u"windowinit", u"", [&](uibase::TNotifyUI&) { window_.log.push_back("bound init"); });
  Create();
  UiDriver driver(window_.GetPaintManager());
  driver.Click(u"btnGo");
  driver.Click(u"btnGo");
  // Names compare exactly: "btngo" runs no binding, only the library's route.
  driver.Click(u"btngo");
  driver.Click(u"other");
  // "second" is missing because the first binding of a name wins, and "bound init" because the
  // window's own init reaches only the override.
  EXPECT_EQ(window_.log, (std::vector<std::string>{
                             "OnWindowInit", "first", "library OnClick btnGo", "first",
                             "library OnClick btnGo", "library OnClick btngo",
                             "library OnClick other"}));
}

TEST_F(WindowBaseTest, ItemBindingsUseTheirTypes) {
  int item_clicks = 0, clicks = 0;
  // Both bindings share a name and differ only in event type, so a button's click must pick the
  // second.
  window_.BindItemClick(u"btnGo", [&](uibase::TNotifyUI&) { ++item_clicks; });
  window_.BindClick(u"btnGo", [&](uibase::TNotifyUI&) { ++clicks; });
  Create();
  UiDriver(window_.GetPaintManager()).Click(u"btnGo");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(item_clicks, 0);
}

TEST_F(WindowBaseTest, ControlTextsFromTheLanguageManager) {
  Create();
  auto* lab = window_.GetPaintManager()->FindControl(u"lab");
  window_.SetControlText(u"lab", u"");
  // An empty text leaves the label as it was.
  EXPECT_EQ(lab->GetText(), u"before");
  // An empty or unknown control name is simply passed over.
  window_.SetControlText(u"", u"x");
  window_.SetControlText(u"missing", u"x");
  window_.SetControlText(u"lab", u"之后");
  EXPECT_EQ(lab->GetText(), u"之后");
}

TEST_F(WindowBaseTest, AWindowIsRegisteredWithTheLanguageManagerForItsLife) {
  const size_t before = lang::LanguageManager::GetInstance()->GetWindowCount();
  {
    // The window is never created, so the count follows the object's construction and destruction
    // alone.
    BoundWindow other;
    EXPECT_EQ(lang::LanguageManager::GetInstance()->GetWindowCount(), before + 1);
  }
  EXPECT_EQ(lang::LanguageManager::GetInstance()->GetWindowCount(), before);
}

TEST_F(WindowBaseTest, TheWidgetRegistryKeepsTheFirstPageOfAnId) {
  Create();
  auto* first = new BaseWidget(&window_, window_.GetPaintManager());
  auto* second = new BaseWidget(&window_, window_.GetPaintManager());
  RegisterWidget(77, first);
  RegisterWidget(77, second);
  EXPECT_EQ(GetWidget(77), first);
  EXPECT_EQ(GetWidget(78), nullptr);
  skin_.Write("Page.xml", R"(<HorizontalLayout name="pageRoot"/>)");
  EXPECT_TRUE(first->BuildFromXml(u"Page.xml"));
  EXPECT_EQ(first->GetRootControl()->GetName(), u"pageRoot");
  EXPECT_FALSE(second->BuildFromXml(u"Missing.xml"));
  // The test owns both pages. Deleting the registered one must also clear its id, or the lookup
  // below would return a dead pointer.
  delete first;
  delete second;
  EXPECT_EQ(GetWidget(77), nullptr);
}

}  // namespace
}  // namespace ui
