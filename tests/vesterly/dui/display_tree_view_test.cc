/*
 * Builds trees of nodes in a view inside a real host window and checks how the tree is kept as a
 * flat list of rows. Nodes are added to the view or to other nodes, and the view's rows must stay
 * in depth-first order through insertion, removal and folding. Most checks compare the whole row
 * list as text, with hidden rows in brackets, so both order and visibility are seen at once. The
 * fixture creates the window from an in-memory layout first, and the tests then add nodes, act on
 * them directly or through a driver, and read the rows back.
 */
#include "dui/CDisplayTreeViewUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/surface_pixels.h"
#include "tests/vesterly/dui/result_ui_test_util.h"

namespace {

using result_ui_test::ResultHostWindow;
using result_ui_test::ResultSkin;
using ui::CDisplayTreeNodeUI;
using ui::CDisplayTreeViewUI;
using uibase::test::UiDriver;
using uibase::test::UiTestEnvironment;

// Check boxes and icon labels are switched on here, once as "true" and once as "True"; the
// attribute test expects both spellings to work and starts from these settings.
constexpr char kLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="280,260">
  <Font id="0" name="WenQuanYi Micro Hei" size="13" default="true"/>
  <VerticalLayout bkcolor="#FFFFFFFF" inset="6,6,6,6">
    <DisplayTreeViewUI name="tree" visiblecheckbtn="true" visibleiconlabel="True" itemtextcolor="#FF1F2329"/>
  </VerticalLayout>
</Window>)";

class DisplayTreeViewTest : public ::testing::Test {
 protected:
  DisplayTreeViewTest() : env_(Skin()), host_(u"Tree.xml") {
    host_.Create(nullptr, u"Host", uibase::WS_POPUP | uibase::WS_VISIBLE, 0);
    env_.RunUntilIdle();
    view_ = static_cast<CDisplayTreeViewUI*>(
        host_.GetPaintManager()->FindControl(u"tree")->GetInterface(u"TreeView"));
  }
  const std::string& Skin() {
    skin_.Write("Tree.xml", kLayout);
    return path_ = skin_.path();
  }
  // Makes a node that belongs to no view yet; the caller hands it to a view or a parent. The
  // folder button's normal picture is the open folder and its selected picture the closed one, so
  // a selected button means a folded node throughout these tests.
  static CDisplayTreeNodeUI* Node(const char16_t* text) {
    auto* node = new CDisplayTreeNodeUI;
    node->SetAttribute(u"text", text);
    node->SetAttribute(u"folderattr",
                       u"normalimage=\"file='common/tree_open.png' dest='1,1,17,17'\" "
                       u"selectedimage=\"file='common/tree_closed.png' dest='1,1,17,17'\"");
    node->SetAttribute(u"checkboxattr",
                       u"normalimage=\"file='common/check_off.png' dest='2,2,16,16'\" "
                       u"selectedimage=\"file='common/check_on.png' dest='2,2,16,16'\"");
    node->SetAttribute(u"icolabelimage", u"file='common/info.png' dest='0,1,16,17'");
    return node;
  }
  // Texts of the rows in order; hidden rows in brackets.
  std::vector<std::u16string> Rows() {
    std::vector<std::u16string> rows;
    // Folding hides rows but leaves them in the view's list, so the count and the indexes used
    // with GetItemAt include the hidden ones.
    for (int i = 0; i < view_->GetCount(); ++i) {
      auto* n = static_cast<CDisplayTreeNodeUI*>(view_->GetItemAt(i)->GetInterface(u"TreeNode"));
      rows.push_back(n->IsVisible() ? n->GetItemText() : u"[" + n->GetItemText() + u"]");
    }
    return rows;
  }

  ResultSkin skin_;
  std::string path_;
  UiTestEnvironment env_;
  ResultHostWindow host_;
  CDisplayTreeViewUI* view_ = nullptr;
};

TEST_F(DisplayTreeViewTest, ChildRowsFollowTheirParentsSubtree) {
  ASSERT_NE(view_, nullptr);
  CDisplayTreeNodeUI* a = Node(u"a");
  CDisplayTreeNodeUI* b = Node(u"b");
  view_->AddNode(a);
  view_->AddNode(b);
  CDisplayTreeNodeUI* a1 = Node(u"a1");
  // b already has a row, so this row has to be put between a and b instead of at the end. The same
  // holds one level down for a1x, and a2 must then go after a1x, past the whole subtree of its
  // sibling.
  a->Add(a1);
  CDisplayTreeNodeUI* a1x = Node(u"a1x");
  a1->Add(a1x);
  a->Add(Node(u"a2"));
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"a", u"a1", u"a1x", u"a2", u"b"}));
  // a1x lies two levels below a, and a level indents the dotted line by 16 pixels: 2 * 16 = 32.
  EXPECT_EQ(a1x->GetDottedLine()->GetFixedWidth() - a->GetDottedLine()->GetFixedWidth(), 32);
  EXPECT_EQ(a1x->GetParentNode(), a1);
  EXPECT_EQ(a->LastDescendant()->GetItemText(), u"a2");
  // Inserting at an index among the children puts the rows before that child's.
  a->AddAt(Node(u"a0"), 0);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"a", u"a0", u"a1", u"a1x", u"a2", u"b"}));
  // A node with children inserted at a row brings them along, depth first.
  CDisplayTreeNodeUI* c = Node(u"c");
  c->Add(Node(u"c1"));
  c->GetChildAt(0)->Add(Node(u"c1x"));
  c->Add(Node(u"c2"));
  // The result is the row after the inserted subtree: c, c1, c1x and c2 take rows 1 to 4, which
  // leaves 5.
  EXPECT_EQ(view_->InsertNodeAt(c, 1), 5);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"a", u"c", u"c1", u"c1x", u"c2", u"a0", u"a1",
                                                 u"a1x", u"a2", u"b"}));
  // Removing the node at a row removes its whole subtree.
  EXPECT_TRUE(view_->RemoveAt(1));
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"a", u"a0", u"a1", u"a1x", u"a2", u"b"}));
  // Removal through the parent must take a1x out of the view together with a1, just as removal by
  // row does.
  a->Remove(a1);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"a", u"a0", u"a2", u"b"}));
  // Counts direct children, here a0 and a2, and not the rows below them.
  EXPECT_EQ(a->GetChildCount(), 2);
}

TEST_F(DisplayTreeViewTest, TicksAndFoldsFollowTheButtons) {
  CDisplayTreeNodeUI* a = Node(u"a");
  view_->AddNode(a);
  CDisplayTreeNodeUI* a1 = Node(u"a1");
  a->Add(a1);
  a1->Add(Node(u"a1x"));
  a->Add(Node(u"a2"));
  view_->AddNode(Node(u"b"));

  // A tick runs down the whole subtree, grandchildren included, and must stop there: row 4 is b,
  // after a, a1, a1x and a2.
  a->SetChecked(true);
  for (CDisplayTreeNodeUI* n : {a1, a1->GetChildAt(0), a->GetChildAt(1)})
    EXPECT_TRUE(n->IsChecked()) << base::UTF16ToUTF8(n->GetItemText());
  EXPECT_FALSE(static_cast<CDisplayTreeNodeUI*>(view_->GetItemAt(4))->IsChecked());

  // The steps build on each other. a1 is folded first and stays folded while a is closed and
  // opened again, which is why a1x is still hidden after the third step.
  struct Step {
    CDisplayTreeNodeUI* node;
    bool closed;
    std::vector<std::u16string> rows;
  } steps[] = {
      {a1, true, {u"a", u"a1", u"[a1x]", u"a2", u"b"}},
      {a, true, {u"a", u"[a1]", u"[a1x]", u"[a2]", u"b"}},
      // Opening shows the children and what lies under the open ones only.
      {a, false, {u"a", u"a1", u"[a1x]", u"a2", u"b"}},
      {a1, false, {u"a", u"a1", u"a1x", u"a2", u"b"}},
  };
  for (const Step& s : steps) {
    s.node->GetFolderButton()->Selected(s.closed, true);
    EXPECT_EQ(s.node->IsExpanded(), !s.closed);
    EXPECT_EQ(Rows(), s.rows);
  }
  // A double click on a row folds it too.
  env_.RunUntilIdle();
  UiDriver driver(host_.GetPaintManager());
  // The last step left the tree fully open, so the double click closes a. a1x disappears although
  // a1 itself is still open, because a folded ancestor hides everything below it.
  driver.DoubleClickAt(UiDriver::CenterOf(a->GetItemButton()));
  EXPECT_FALSE(a->IsExpanded());
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"a", u"[a1]", u"[a1x]", u"[a2]", u"b"}));
}

TEST_F(DisplayTreeViewTest, ViewAttributesReachEveryRow) {
  view_->AddNode(Node(u"a"));
  EXPECT_TRUE(view_->GetIconLabelsVisible());
  auto* a = static_cast<CDisplayTreeNodeUI*>(view_->GetItemAt(0));
  EXPECT_TRUE(a->IsIconLabelVisible());
  EXPECT_TRUE(a->IsCheckBoxVisible());
  // The row exists before these attributes change, so the view has to pass the new value on to
  // rows it already holds. "no" and "FALSE" both switch off, and the attribute's name may be
  // written with capitals.
  view_->SetAttribute(u"visiblecheckbtn", u"no");
  view_->SetAttribute(u"VisibleFolderBtn", u"FALSE");
  EXPECT_FALSE(a->IsCheckBoxVisible());
  EXPECT_FALSE(a->IsFolderButtonVisible());
  view_->SetAttribute(u"itemminwidth", u"300");
  EXPECT_EQ(view_->GetNodeMinWidth(), 300);
}

TEST_F(DisplayTreeViewTest, Shot) {
  CDisplayTreeNodeUI* docs = Node(u"我的文档");
  view_->AddNode(docs);
  CDisplayTreeNodeUI* work = Node(u"工作");
  docs->Add(work);
  work->Add(Node(u"报告 2019.docx"));
  work->Add(Node(u"预算表.xlsx"));
  docs->Add(Node(u"照片"));
  CDisplayTreeNodeUI* music = Node(u"Music");
  view_->AddNode(music);
  music->Add(Node(u"song.mp3"));
  // Folded after its child was added, so the picture shows a closed node beside the open ones.
  // Ticking work also ticks its two files.
  music->GetFolderButton()->Selected(true, true);
  work->SetChecked(true);
  view_->SelectItem(1);
  UiDriver driver(host_.GetPaintManager());
  const std::string path = result_ui_test::ShotPath("display_tree.png");
  ASSERT_TRUE(driver.SavePng(path));
  // The selected row is marked: its free end differs from the same spot of
  // the row above it.
  const test_support::ShotImage shot = test_support::ReadShot(path);
  const uibase::RECT selected = view_->GetItemAt(1)->GetPos();
  const uibase::RECT plain = view_->GetItemAt(0)->GetPos();
  // Row 1 is the selected one and row 0 lies above it. Both samples are taken 4 pixels from the
  // right edge, beyond these short texts, so they compare the rows' backgrounds.
  EXPECT_NE(shot.At(selected.right - 4, (selected.top + selected.bottom) / 2),
            shot.At(plain.right - 4, (plain.top + plain.bottom) / 2));
}

}  // namespace
