/*
 * Checks which button Enter and Escape press in a dialog, and that keyboard focus is drawn. Each
 * test opens a KeyDialog on a layout written to a temporary skin, sends keys through a UiDriver,
 * and then looks at the names the dialog recorded or at pixels of its back buffer. The loop must
 * run idle after the dialog is created and before pixels are read, so that pending work is done.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "base/strings/utf_string_conversions.h"
#include "tests/uibase/ui_test_window.h"
#include "uibase/option.h"
#include "uibase/paint_manager.h"
#include "uibase/window_system.h"

namespace uibase {
namespace {

// A dialog with the library's own Enter and Escape handling.
class KeyDialog : public WindowImplBase {
 public:
  explicit KeyDialog(std::u16string skin) : skin_(std::move(skin)) {}
  // Records the name and does nothing else, so a press of ok or cancel leaves the dialog up for
  // the checks and the test destroys it itself.
  void OnClick(TNotifyUI& msg) override { clicks.push_back(base::UTF16ToUTF8(msg.pSender->GetName())); }
  std::vector<std::string> clicks;

 protected:
  const char16_t* GetWindowClassName() const override { return u"KeyDialog"; }
  base::string16 GetSkinFile() override { return skin_; }

 private:
  std::u16string skin_;
};

// Tab follows the order written here: the first Tab reaches tick, the second other, the third ok.
constexpr char kDialog[] = R"(<Window size="300,120">
  <HorizontalLayout inset="10,10,10,10" childpadding="6" bkcolor="#FFFFFFFF">
    <CheckBox name="tick" text="不再提示" width="80"/>
    <Button name="other" text="其他" width="60"/>
    <Button name="ok" text="确定" width="60" default="true"/>
    <Button name="cancel" text="取消" width="60" cancel="true"/>
  </HorizontalLayout>
</Window>)";

// Neither button is marked default or cancel, so their names alone must not make them answer the
// keys.
constexpr char kPlain[] = R"(<Window size="200,80">
  <HorizontalLayout><Button name="ok" text="确定"/><Button name="cancel" text="取消"/></HorizontalLayout>
</Window>)";

class DefaultKeysTest : public ::testing::Test {
 protected:
  DefaultKeysTest() : env_(skin_.path()) {
    skin_.Write("Dialog.xml", kDialog);
    skin_.Write("Plain.xml", kPlain);
  }
  // Must stay ahead of |env_|, which takes its path when constructed.
  test::SkinFolder skin_;
  test::UiTestEnvironment env_;
};

TEST_F(DefaultKeysTest, EnterPressesTheDefaultButtonAndEscapeTheCancelButton) {
  using Keys = std::vector<WPARAM>;
  struct Case {
    const char* what;
    const char16_t* layout;
    Keys keys;
    // Changes the dialog after it is shown and before the first key; empty when the case needs
    // none.
    std::function<void(test::UiDriver&)> before;
    std::vector<std::string> clicks;
    bool ticked;
  } cases[] = {
      {"Enter without focus", u"Dialog.xml", Keys{VK_RETURN}, nullptr, {"ok"}, false},
      {"Escape", u"Dialog.xml", Keys{VK_ESCAPE}, nullptr, {"cancel"}, false},
      // The focus on the tick box: Enter still answers, only Space ticks.
      {"Tab, Enter", u"Dialog.xml", Keys{VK_TAB, VK_RETURN}, nullptr, {"ok"}, false},
      {"Tab, Space", u"Dialog.xml", Keys{VK_TAB, VK_SPACE}, nullptr, {"tick"}, true},
      // A focused push button takes Enter itself.
      {"Tab, Tab, Enter", u"Dialog.xml", Keys{VK_TAB, VK_TAB, VK_RETURN}, nullptr, {"other"}, false},
      {"Enter, default disabled", u"Dialog.xml", Keys{VK_RETURN},
       [](test::UiDriver& d) { d.Find(u"ok")->SetEnabled(false); }, {}, false},
      {"Escape, cancel hidden", u"Dialog.xml", Keys{VK_ESCAPE},
       [](test::UiDriver& d) { d.Find(u"cancel")->SetVisible(false); }, {}, false},
      {"no marked buttons", u"Plain.xml", Keys{VK_RETURN, VK_ESCAPE}, nullptr, {}, false},
  };
  for (const Case& c : cases) {
    KeyDialog dialog(c.layout);
    dialog.Create(nullptr, u"Keys", WS_POPUP | WS_VISIBLE, 0);
    env_.RunUntilIdle();
    test::UiDriver d(dialog.GetPaintManager());
    if (c.before)
      c.before(d);
    for (WPARAM key : c.keys)
      d.Key(key);
    EXPECT_EQ(dialog.clicks, c.clicks) << c.what;
    // Plain.xml has no tick box, so this is checked just where one is found.
    if (auto* tick = d.FindAs<COptionUI>(u"tick", u"Option"))
      EXPECT_EQ(tick->IsSelected(), c.ticked) << c.what;
    DestroyWindow(dialog.GetHWND());
  }
}

TEST_F(DefaultKeysTest, TheFocusedButtonShowsAFocusMark) {
  KeyDialog dialog(u"Dialog.xml");
  dialog.Create(nullptr, u"Keys", WS_POPUP | WS_VISIBLE, 0);
  env_.RunUntilIdle();
  test::UiDriver d(dialog.GetPaintManager());
  CControlUI* other = d.Find(u"other");
  // The dots of the mark lie 3 px inside the button's left edge, over its
  // (empty, white) background.
  auto column = [&] {
    // The focus change is painted by the loop, so an earlier read would see the old picture.
    env_.RunUntilIdle();
    cairo_surface_t* buffer = WindowSystem::Get()->GetBackBuffer(dialog.GetHWND());
    cairo_surface_flush(buffer);
    const int stride = cairo_image_surface_get_stride(buffer) / 4;
    const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(buffer));
    const RECT& r = other->GetPos();
    std::vector<uint32_t> out;
    // Takes eight pixels, top + 4 to top + 11, and masks off the alpha byte so that white reads
    // 0xFFFFFF.
    for (int y = r.top + 4; y < r.top + 12; ++y)
      out.push_back(pixels[y * stride + r.left + 3] & 0xFFFFFF);
    return out;
  };
  const std::vector<uint32_t> unfocused = column();
  for (uint32_t p : unfocused)
    EXPECT_EQ(p, 0xFFFFFFu);
  d.Key(VK_TAB);
  d.Key(VK_TAB);
  ASSERT_TRUE(other->IsFocused());
  const std::vector<uint32_t> focused = column();
  // Eight samples of a dotted line hold about 4 dark ones; 3 to 5 allows for where the dots start,
  // while a solid line would give 8 and no mark 0.
  int dark = 0;
  for (uint32_t p : focused)
    dark += (p & 0xFF) < 0x80;
  // Dotted: every other pixel.
  EXPECT_GE(dark, 3);
  EXPECT_LE(dark, 5);
  d.SavePng(std::string(TOLVANE_SHOTS_DIR) + "/uibase_focus_mark.png");
  // Focus moves on to ok, and the mark on other must be wiped without a trace.
  d.Key(VK_TAB);
  EXPECT_EQ(column(), unfocused);
  DestroyWindow(dialog.GetHWND());
}

}  // namespace
}  // namespace uibase
