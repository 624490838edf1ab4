#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>

#include "base/message_loop/message_loop.h"
#include "tests/uibase/ui_test_window.h"
#include "uibase/paint_manager.h"
#include "uibase/window_system.h"

namespace uibase {
namespace {

constexpr uint32_t kNormal = 0xFF0000FF;
constexpr uint32_t kHot = 0xFFFF0000;

// An owner whose button opens a modal dialog from its click, like a close button asking
// before the program ends.
class Owner : public test::TestWindow {
 public:
  Owner() : test::TestWindow(u"Owner.xml") {}
  void OnClick(TNotifyUI& msg) override {
    test::TestWindow::OnClick(msg);
    if (on_click)
      on_click();
  }
  std::function<void()> on_click;
};

class HoverTest : public ::testing::Test {
 protected:
  HoverTest() : env_(skin_.path()) {
    skin_.Write("Owner.xml", R"(<Window size="300,200"><VerticalLayout>
        <Button name="b" height="40" bkcolor="#FF0000FF" hotbkcolor="#FFFF0000"/>
        <Label name="rest"/></VerticalLayout></Window>)");
    skin_.Write("Dialog.xml", R"(<Window size="100,60"><VerticalLayout/></Window>)");
    owner_.Create(nullptr, u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 200);
    env_.RunUntilIdle();
  }
  ~HoverTest() override {
    if (IsWindow(owner_.GetHWND()))
      DestroyWindow(owner_.GetHWND());
  }
  // The button's colour as painted in the owner's back buffer.
  uint32_t ButtonColour() {
    WindowSystem::Get()->FlushPaints();
    cairo_surface_t* buffer = WindowSystem::Get()->GetBackBuffer(owner_.GetHWND());
    POINT c = test::UiDriver::CenterOf(owner_.GetPaintManager()->FindControl(u"b"));
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(buffer));
    return pixels[c.y * cairo_image_surface_get_stride(buffer) / 4 + c.x];
  }
  // What the display sends when the pointer leaves the owner's window.
  void PointerLeaves() { WindowSystem::Get()->OnInput(owner_.GetHWND(), WM_MOUSELEAVE, 0, 0); }

  test::SkinFolder skin_;
  test::UiTestEnvironment env_;
  Owner owner_;
};

TEST_F(HoverTest, TheHotControlCoolsWhenThePointerLeavesAndWarmsWhenItReturns) {
  test::UiDriver d(owner_.GetPaintManager());
  CControlUI* b = d.Find(u"b");
  d.MoveTo(test::UiDriver::CenterOf(b));
  EXPECT_EQ(owner_.GetPaintManager()->GetHover(), b);
  EXPECT_EQ(ButtonColour(), kHot);
  PointerLeaves();
  d.RunUntilIdle();
  EXPECT_EQ(owner_.GetPaintManager()->GetHover(), nullptr);
  EXPECT_EQ(ButtonColour(), kNormal);
  d.MoveTo(test::UiDriver::CenterOf(b));
  EXPECT_EQ(ButtonColour(), kHot);
}

// Param: whether the display also reports the pointer leaving when the dialog shows up
// under it.
class ModalHoverTest : public HoverTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ModalHoverTest, AModalDialogOpenedByAClickLeavesNoHotControlBehind) {
  const bool pointer_leaves = GetParam();
  test::UiDriver d(owner_.GetPaintManager());
  CControlUI* b = d.Find(u"b");
  CControlUI* hover_in_modal = b;
  uint32_t colour_in_modal = 0;
  owner_.on_click = [&] {
    test::TestWindow dialog(u"Dialog.xml");
    dialog.Create(owner_.GetHWND(), u"Dialog", WS_POPUP, 0, 0, 0, 100, 60);
    base::MessageLoop* loop = base::MessageLoop::current();
    loop->PostTask([&] {
      if (pointer_leaves)
        PointerLeaves();
      loop->PostTask([&] {
        hover_in_modal = owner_.GetPaintManager()->GetHover();
        colour_in_modal = ButtonColour();
        dialog.Close(1);
      });
    });
    EXPECT_EQ(dialog.ShowModal(), 1u);
  };
  ASSERT_TRUE(d.Click(u"b"));
  EXPECT_EQ(owner_.notes.back(), "OnClick b");
  EXPECT_EQ(hover_in_modal, nullptr);
  EXPECT_EQ(colour_in_modal, kNormal);
  // Back from the click: the pointer has not been seen here since, so nothing is hot.
  EXPECT_EQ(owner_.GetPaintManager()->GetHover(), nullptr);
  EXPECT_EQ(ButtonColour(), kNormal);
  owner_.on_click = nullptr;
  d.MoveTo(test::UiDriver::CenterOf(b));
  EXPECT_EQ(owner_.GetPaintManager()->GetHover(), b);
  EXPECT_EQ(ButtonColour(), kHot);
}

INSTANTIATE_TEST_SUITE_P(Leave, ModalHoverTest, ::testing::Bool());

}  // namespace
}  // namespace uibase
