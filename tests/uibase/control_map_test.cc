#include "uibase/control_map.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "base/files/file_util.h"
#include "tests/support/scoped_environment.h"
#include "tests/uibase/ui_test_window.h"
#include "uibase/paint_manager.h"

namespace uibase {
namespace {

constexpr char kMain[] = R"(<Window size="300,200">
  <VerticalLayout>
    <HorizontalLayout height="40">
      <Button name="btnGo" text="Go" width="100"/>
      <Button name="btnOff" width="50" enabled="false"/>
      <Option name="optOn" width="50" selected="true"/>
      <Button name="btnHidden" width="50" visible="false"/>
      <Label name="note"/>
      <Control/>
    </HorizontalLayout>
    <VerticalLayout height="60" vscrollbar="true">
      <Button name="rowTop" height="40"/>
      <Button name="rowMiddle" height="40"/>
      <Button name="rowBelow" height="40"/>
    </VerticalLayout>
    <Control/>
  </VerticalLayout>
</Window>)";

constexpr char kBox[] = R"(<Window size="100,60"><Button name="btnOk" text="OK"/></Window>)";

class ControlMapTest : public ::testing::Test {
 protected:
  // The variable is read when the window system starts.
  ControlMapTest() : variable_(kControlMapVariable, skin_.path() + "/map.txt"), env_(skin_.path()) {
    skin_.Write("Main.xml", kMain);
    skin_.Write("Box.xml", kBox);
  }
  // "title<TAB>name" (or "title<TAB><TAB>text" for unnamed controls) to the
  // rest of the line, as the file holds it now.
  std::map<std::string, std::string> Read() {
    env_.RunUntilIdle();
    std::string text;
    base::ReadFileToString(base::FilePath(skin_.path() + "/map.txt"), &text);
    std::map<std::string, std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      std::string title, name, rest;
      std::istringstream fields(line);
      std::getline(fields, title, '\t');
      std::getline(fields, name, '\t');
      std::getline(fields, rest);
      std::string key = title + "\t" + name;
      if (name.empty())
        key += "\t" + rest.substr(rest.rfind('\t') + 1);
      EXPECT_EQ(lines.count(key), 0u) << line;
      lines[key] = rest;
    }
    return lines;
  }

  test::SkinFolder skin_;
  test_support::ScopedSetEnvironment variable_;
  test::UiTestEnvironment env_;
};

TEST_F(ControlMapTest, ListsTheVisibleControlsOfEachShownWindowInScreenPixels) {
  test::TestWindow main(u"Main.xml");
  main.Create(nullptr, u"Main window", WS_POPUP | WS_VISIBLE, 0);
  MoveWindow(main.GetHWND(), 100, 50, 300, 200, 1);
  main.GetPaintManager()->FindControl(u"note")->SetText(u"two\tparts\nand a line");
  std::map<std::string, std::string> lines = Read();

  EXPECT_EQ(lines["Main window\tbtnGo"], "150\t70\t100\t40\te\tGo");
  EXPECT_EQ(lines["Main window\tbtnOff"], "225\t70\t50\t40\td\t");
  EXPECT_EQ(lines["Main window\toptOn"], "275\t70\t50\t40\tes\t");
  EXPECT_EQ(lines.count("Main window\tbtnHidden"), 0u);
  EXPECT_EQ(lines["Main window\tnote"].substr(lines["Main window\tnote"].rfind('\t') + 1),
            "two parts and a line");
  // The scrolled box shows its first row whole, the second's upper half
  // (its centre is the centre of that half), the third not at all.
  std::istringstream top(lines["Main window\trowTop"]), middle(lines["Main window\trowMiddle"]);
  int x, y, w, h;
  top >> x >> y >> w >> h;
  EXPECT_EQ(y, 50 + 60);
  EXPECT_EQ(h, 40);
  middle >> x >> y >> w >> h;
  EXPECT_EQ(y, 50 + 90);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(lines.count("Main window\trowBelow"), 0u);

  // A second window joins the map while shown, and leaves it when hidden.
  test::TestWindow box(u"Box.xml");
  box.Create(main.GetHWND(), u"Box", WS_POPUP | WS_VISIBLE, 0);
  MoveWindow(box.GetHWND(), 400, 300, 100, 60, 1);
  lines = Read();
  EXPECT_EQ(lines["Box\tbtnOk"], "450\t330\t100\t60\te\tOK");
  EXPECT_EQ(lines.count("Main window\tbtnGo"), 1u);
  ShowWindow(box.GetHWND(), SW_HIDE);
  lines = Read();
  EXPECT_EQ(lines.count("Box\tbtnOk"), 0u);

  // A new title shows at once; a destroyed window leaves nothing behind.
  SetWindowText(main.GetHWND(), u"Renamed");
  lines = Read();
  EXPECT_EQ(lines.count("Main window\tbtnGo"), 0u);
  EXPECT_EQ(lines["Renamed\tbtnGo"], "150\t70\t100\t40\te\tGo");
  DestroyWindow(main.GetHWND());
  EXPECT_TRUE(Read().empty());
}

}  // namespace
}  // namespace uibase
