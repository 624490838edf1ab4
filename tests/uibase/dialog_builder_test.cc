/*
 * Checks how layout XML becomes a tree of controls and window settings. CDialogBuilder parses a
 * string or a skin file, hands window-wide settings such as fonts, defaults and sizes to the
 * manager, and returns the root control, or null with a message in GetLastError. Tests that look
 * controls up by name first attach the root to the manager. Unknown attributes and bad values do
 * not fail the build but are counted in GetAttributeErrors.
 */
#include "uibase/dialog_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/uibase/ui_test_window.h"
#include "uibase/button.h"
#include "uibase/label.h"
#include "uibase/option.h"
#include "uibase/paint_manager.h"
#include "uibase/progress.h"
#include "uibase/tab_layout.h"
#include "uibase/vertical_layout.h"

namespace uibase {
namespace {

// The manager is used without a window of its own. A root handed to AttachDialog is left to the
// manager; a test that does not attach its root deletes it.
class DialogBuilderTest : public ::testing::Test {
 protected:
  DialogBuilderTest() : env_(skin_.path()) {}
  test::SkinFolder skin_;
  test::UiTestEnvironment env_;
  CPaintManagerUI manager_;
};

TEST_F(DialogBuilderTest, WindowAttributesFontsAndDefaultsReachTheManager) {
  CDialogBuilder builder;
  CControlUI* root = builder.CreateFromString(
      R"(<Window size="320,200" caption="0,0,0,30" sizebox="4,4,4,4" mininfo="200,100">
           <Font id="0" name="WenQuanYi Micro Hei" size="12" default="true"/>
           <Font id="3" name="WenQuanYi Micro Hei" size="20" bold="true"/>
           <Default name="Button" value="textcolor=&quot;#FF112233&quot; height=&quot;28&quot;"/>
           <VerticalLayout><Button name="b" textcolor="#FF445566"/><Button name="c"/></VerticalLayout>
         </Window>)",
      nullptr, &manager_);
  // An assertion, since the steps below would use a null root.
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(builder.GetAttributeErrors(), 0);
  // Window settings are on the manager as soon as the build returns, before the root is attached.
  EXPECT_EQ(manager_.GetInitSize().cx, 320);
  EXPECT_EQ(manager_.GetCaptionRect().bottom, 30);
  EXPECT_EQ(manager_.GetSizeBox().left, 4);
  EXPECT_EQ(manager_.GetMinInfo().cy, 100);
  EXPECT_EQ(manager_.GetFontInfo(3).size, 20);
  EXPECT_TRUE(manager_.GetFontInfo(3).bold);
  manager_.AttachDialog(root);
  auto* b = static_cast<CButtonUI*>(manager_.FindControl(u"b"));
  auto* c = static_cast<CButtonUI*>(manager_.FindControl(u"c"));
  // FindControl may come back null, and both pointers are used right below.
  ASSERT_TRUE(b && c);
  // The element's own attribute wins over the default list, which comes first.
  EXPECT_EQ(b->GetTextColor(), 0xFF445566u);
  // c names no colour or height itself, so both come from the Default list for Button, whose value
  // is itself a list of attributes with its quotes escaped.
  EXPECT_EQ(c->GetTextColor(), 0xFF112233u);
  EXPECT_EQ(c->GetFixedHeight(), 28);
}

TEST_F(DialogBuilderTest, AttributesOfTheControls) {
  CDialogBuilder builder;
  CControlUI* root = builder.CreateFromString(
      R"(<VerticalLayout name="root" inset="1,2,3,4" childpadding="5" bkcolor="#80FF0000">
           <Label name="lab" text="%s%n&lt;x&gt;" width="100" height="20" padding="1,2,3,4"
                  align="right" valign="bottom" textcolor="#FF010203" visible="false"/>
           <Option name="opt" group="g" selected="true" enabled="false"/>
           <Progress name="prog" min="10" max="20" value="15"/>
           <TabLayout name="tab" selectedid="1"><Control name="p0"/><Control name="p1"/></TabLayout>
           <Button name="btn" tooltip="提示" tag="7" mouse="false"/>
         </VerticalLayout>)",
      nullptr, &manager_);
  ASSERT_NE(root, nullptr);
  manager_.AttachDialog(root);
  EXPECT_EQ(builder.GetAttributeErrors(), 0);
  auto* lab = static_cast<CLabelUI*>(manager_.FindControl(u"lab"));
  ASSERT_NE(lab, nullptr);
  // Texts are taken as they stand, never as a format.
  EXPECT_EQ(lab->GetText(), u"%s%n<x>");
  EXPECT_EQ(lab->GetFixedWidth(), 100);
  // Four-part values run left, top, right, bottom, so "1,2,3,4" gives 3 on the right, and the same
  // inset on the root gives 2 at the top.
  EXPECT_EQ(lab->GetPadding().right, 3);
  // Masked, because the style word may carry other flags besides the two alignments.
  EXPECT_EQ(lab->GetTextStyle() & (DT_RIGHT | DT_BOTTOM), DT_RIGHT | DT_BOTTOM);
  EXPECT_EQ(lab->GetTextColor(), 0xFF010203u);
  // FindControl has found the label although it is hidden.
  EXPECT_FALSE(lab->IsVisible());
  auto* opt = static_cast<COptionUI*>(manager_.FindControl(u"opt"));
  EXPECT_TRUE(opt->IsSelected());
  EXPECT_FALSE(opt->IsEnabled());
  EXPECT_EQ(opt->GetGroup(), u"g");
  auto* prog = static_cast<CProgressUI*>(manager_.FindControl(u"prog"));
  EXPECT_EQ(prog->GetMinValue(), 10);
  EXPECT_EQ(prog->GetValue(), 15);
  auto* tab = static_cast<CTabLayoutUI*>(manager_.FindControl(u"tab"));
  EXPECT_EQ(tab->GetCurSel(), 1);
  // Page 1 is selected, so page 0 must be hidden even though its own element says nothing of
  // visibility.
  EXPECT_FALSE(manager_.FindControl(u"p0")->IsVisible());
  auto* btn = manager_.FindControl(u"btn");
  EXPECT_EQ(btn->GetToolTip(), u"提示");
  EXPECT_EQ(btn->GetTag(), 7u);
  EXPECT_FALSE(btn->IsMouseEnabled());
  EXPECT_EQ(static_cast<CVerticalLayoutUI*>(root)->GetInset().top, 2);
  // The first byte is alpha: 0x80 is half-transparent red.
  EXPECT_EQ(root->GetBkColor(), 0x80FF0000u);
}

TEST_F(DialogBuilderTest, NestingBuildsTheTreeInOrder) {
  CDialogBuilder builder;
  CControlUI* root = builder.CreateFromString(
      R"(<VerticalLayout><HorizontalLayout name="row"><Label name="a"/><Label name="b"/></HorizontalLayout>
           <Container><Label name="c"/></Container></VerticalLayout>)",
      nullptr, &manager_);
  ASSERT_NE(root, nullptr);
  manager_.AttachDialog(root);
  auto* row = static_cast<CContainerUI*>(manager_.FindControl(u"row"));
  // Stops here on a wrong count, so that GetItemAt(1) below has an item to return.
  ASSERT_EQ(row->GetCount(), 2);
  EXPECT_EQ(row->GetItemAt(1)->GetName(), u"b");
  EXPECT_EQ(manager_.FindControl(u"c")->GetParent()->GetClass(), std::u16string(u"ContainerUI"));
}

TEST_F(DialogBuilderTest, FontsAreInheritedFromTheNearestContainerThatSetsOne) {
  CDialogBuilder builder;
  CControlUI* root = builder.CreateFromString(
      R"(<Window><Font id="0" size="12" default="true"/><Font id="1" size="18"/>
           <VerticalLayout><HorizontalLayout font="1"><Label name="inherits"/>
             <Label name="own" font="0"/></HorizontalLayout><Label name="default"/></VerticalLayout>
         </Window>)",
      nullptr, &manager_);
  ASSERT_NE(root, nullptr);
  manager_.AttachDialog(root);
  // The label inherits takes font 1 from its row, own overrides that with 0, and default has no
  // container with a font above it and falls back to the window's default, 0.
  EXPECT_EQ(manager_.FindControl(u"inherits")->GetFont(), 1);
  EXPECT_EQ(manager_.FindControl(u"own")->GetFont(), 0);
  EXPECT_EQ(manager_.FindControl(u"default")->GetFont(), 0);
}

TEST_F(DialogBuilderTest, BadLayoutsFailClearlyWithoutACrash) {
  // A hundred Containers inside each other, well-formed XML, so that it is the depth and not the
  // syntax that is refused.
  std::string deep;
  for (int i = 0; i < 100; ++i)
    deep += "<Container>";
  for (int i = 0; i < 100; ++i)
    deep += "</Container>";
  // |error| need only be part of the message. The ":2:" in the first case is the line of the bad
  // element, which follows a line break in the XML.
  struct Case {
    const char* what;
    std::string xml;
    const char* error;
  } cases[] = {
      {"unknown class", "<VerticalLayout>\n<Lable name=\"x\"/></VerticalLayout>", ":2: unknown control class Lable"},
      {"malformed", "<VerticalLayout><Label></VerticalLayout>", "malformed XML"},
      {"too deep", deep, "nest deeper"},
      {"child of a plain control", "<Label><Label/></Label>", "cannot hold controls"},
  };
  for (const Case& c : cases) {
    // A new builder for each case, so that a message left from the case before cannot satisfy the
    // check.
    CDialogBuilder builder;
    EXPECT_EQ(builder.CreateFromString(c.xml, nullptr, &manager_), nullptr) << c.what;
    EXPECT_NE(builder.GetLastError().find(c.error), std::string::npos)
        << c.what << ": " << builder.GetLastError();
  }
}

TEST_F(DialogBuilderTest, UnknownAttributesAndBadValuesAreCountedAndSkipped) {
  CDialogBuilder builder;
  CControlUI* root = builder.CreateFromString(
      R"(<VerticalLayout><Label name="a" colour="#FF000000" width="wide" height="12"/></VerticalLayout>)",
      nullptr, &manager_);
  ASSERT_NE(root, nullptr);
  manager_.AttachDialog(root);
  // The two are colour, an unknown name, and width="wide", not a number. The height after them
  // must still be applied, so one bad attribute does not end the element.
  EXPECT_EQ(builder.GetAttributeErrors(), 2);
  EXPECT_EQ(manager_.FindControl(u"a")->GetFixedHeight(), 12);
}

TEST_F(DialogBuilderTest, ClassesOfTheWindowComeFromItsCallback) {
  struct Factory : IDialogBuilderCallback {
    CControlUI* CreateControl(const base::string16& cls) override {
      asked.push_back(cls);
      // Null tells the builder that the callback does not know the class either.
      return cls == u"Special" ? new CLabelUI : nullptr;
    }
    std::vector<base::string16> asked;
  } factory;
  CDialogBuilder builder;
  CControlUI* root = builder.CreateFromString(
      R"(<VerticalLayout><Special name="s" text="x"/></VerticalLayout>)", &factory, &manager_);
  ASSERT_NE(root, nullptr);
  // This root was not attached to the manager, so the test has to free it.
  delete root;
  // VerticalLayout is absent from the list: the callback is asked about classes the library does
  // not know itself, not about its own.
  EXPECT_EQ(factory.asked, std::vector<base::string16>{u"Special"});
}

TEST_F(DialogBuilderTest, LayoutsAreReadFromTheSkinAndAMissingOneFails) {
  // Written after the environment was set up; the file is read when Create asks for it.
  skin_.Write("Page.xml", R"(<HorizontalLayout name="page"/>)");
  CDialogBuilder builder;
  CControlUI* page = builder.Create(u"Page.xml", nullptr, nullptr, &manager_);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetName(), u"page");
  delete page;
  EXPECT_EQ(builder.Create(u"Missing.xml", nullptr, nullptr, &manager_), nullptr);
}

}  // namespace
}  // namespace uibase
