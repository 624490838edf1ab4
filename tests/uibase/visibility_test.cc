/*
 * Hides a container that holds a focused edit and a hovered button, then shows it again. Focus and
 * hover must leave both controls whether the hidden container is their direct parent or one level
 * further up, and a hidden control must refuse focus. Once shown, the controls can be hit and
 * focused again.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/uibase/ui_test_window.h"
#include "uibase/paint_manager.h"
#include "uibase/window_system.h"

namespace uibase {
namespace {

// Param: the container hidden, the parent of the controls or one further up.
class VisibilityTest : public ::testing::TestWithParam<const char16_t*> {
 protected:
  VisibilityTest() : env_(skin_.path()) {
    skin_.Write("Nested.xml", R"(<Window size="300,200"><Font id="0" size="12" default="true"/>
        <VerticalLayout><VerticalLayout name="outer"><HorizontalLayout name="mid" height="40">
          <Edit name="e" width="100"/><Button name="b" width="100"/></HorizontalLayout>
        </VerticalLayout><Label name="rest" height="40"/></VerticalLayout></Window>)");
    window_.Create(nullptr, u"Nested", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 200);
    env_.RunUntilIdle();
  }
  ~VisibilityTest() override {
    // The window may already be gone by the time the fixture ends.
    if (IsWindow(window_.GetHWND()))
      DestroyWindow(window_.GetHWND());
  }
  test::SkinFolder skin_;
  test::UiTestEnvironment env_;
  test::TestWindow window_{u"Nested.xml"};
};

TEST_P(VisibilityTest, HidingAContainerTakesFocusAndHoverFromControlsDeepInsideIt) {
  CPaintManagerUI* pm = window_.GetPaintManager();
  test::UiDriver d(pm);
  CControlUI* e = d.Find(u"e");
  CControlUI* b = d.Find(u"b");
  // Taken while the button is visible, because the same point is tested again once it is hidden.
  const POINT at_b = test::UiDriver::CenterOf(b);
  ASSERT_TRUE(d.Click(u"e"));
  d.MoveTo(at_b);
  // The click gives the edit the focus, and the later move changes only the hover, so the two sit
  // on different controls.
  ASSERT_EQ(pm->GetFocus(), e);
  ASSERT_EQ(pm->GetHover(), b);

  d.Find(GetParam())->SetVisible(false);
  d.RunUntilIdle();
  // Only the container was hidden, so IsVisible has to take the ancestors into account.
  EXPECT_FALSE(e->IsVisible());
  EXPECT_FALSE(b->IsVisible());
  EXPECT_EQ(pm->GetFocus(), nullptr);
  EXPECT_EQ(pm->GetHover(), nullptr);
  // Another control may now lie at this point, so the check only rules out the button.
  EXPECT_NE(pm->FindControl(at_b), b);
  pm->SetFocus(e);
  // Asking for focus on a control inside a hidden container must leave the focus empty.
  EXPECT_EQ(pm->GetFocus(), nullptr);

  d.Find(GetParam())->SetVisible(true);
  d.RunUntilIdle();
  WindowSystem::Get()->FlushPaints();
  EXPECT_TRUE(e->IsVisible());
  EXPECT_TRUE(b->IsVisible());
  EXPECT_EQ(pm->FindControl(test::UiDriver::CenterOf(b)), b);
  pm->SetFocus(e);
  EXPECT_EQ(pm->GetFocus(), e);
}

INSTANTIATE_TEST_SUITE_P(Hidden, VisibilityTest, ::testing::Values(u"mid", u"outer"),
                         [](const ::testing::TestParamInfo<const char16_t*>& info) {
                           // Compared as a string, since == on two char16_t pointers would compare
                           // addresses. The result becomes part of the test's name.
                           return std::string(info.param == std::u16string(u"mid") ? "Parent"
                                                                                   : "Grandparent");
                         });

}  // namespace
}  // namespace uibase
