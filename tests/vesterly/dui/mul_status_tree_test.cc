#include "dui/KUIMulStatusTree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/vesterly/dui/result_ui_test_util.h"
#include "uibase/image_list.h"

namespace {

using result_ui_test::ResultHostWindow;
using result_ui_test::ResultSkin;
using uibase::POINT;
using uibase::RECT;
using uibase::test::UiDriver;
using uibase::test::UiTestEnvironment;

constexpr char kHostLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="260,320"><VerticalLayout bkcolor="#FFF3F5F8"/></Window>)";

// A window holding one check-box tree made from a table: "a", "a/b", ...
class MulStatusTreeTest : public ::testing::Test {
 protected:
  MulStatusTreeTest() : env_(Skin()), host_(u"Host.xml") {
    host_.Create(nullptr, u"Host", uibase::WS_POPUP | uibase::WS_VISIBLE, 0);
    tree_.CreateChild(host_.GetHWND(), RECT{4, 4, 256, 316}, uibase::WS_VISIBLE);
    tree_.SetTreeName(u"TreeFormat");
    env_.RunUntilIdle();
  }
  ~MulStatusTreeTest() override { host_.TakeTreeNotes(nullptr); }

  const std::string& Skin() {
    skin_.Write("Host.xml", kHostLayout);
    return skin_path_ = skin_.path();
  }

  // Paths like "a/b/c"; parents must come first.
  void Build(const std::vector<std::string>& paths) {
    for (const std::string& p : paths) {
      const size_t slash = p.rfind('/');
      HTREEITEM parent = slash == std::string::npos ? nullptr : items_.at(p.substr(0, slash));
      items_[p] = tree_.InsertItem(base::UTF8ToUTF16(p.substr(slash + 1)), -1, -1, parent, nullptr);
      tree_.Expand(parent, true);
    }
  }
  int State(const std::string& p) { return tree_.GetItemState(items_.at(p)); }
  // The middle of an item's check box or label, in the host's client pixels.
  POINT StateIcon(const std::string& p) {
    RECT rc{};
    EXPECT_TRUE(tree_.GetStateIconRect(items_.at(p), &rc));
    return POINT{4 + (rc.left + rc.right) / 2, 4 + (rc.top + rc.bottom) / 2};
  }
  POINT Label(const std::string& p) {
    RECT rc{};
    EXPECT_TRUE(tree_.GetLabelRect(items_.at(p), &rc));
    return POINT{4 + rc.left + 4, 4 + (rc.top + rc.bottom) / 2};
  }

  result_ui_test::ProgramFolder program_;
  ResultSkin skin_;
  std::string skin_path_;
  UiTestEnvironment env_;
  ResultHostWindow host_;
  KUITraversableTreeCtrl<KUIMulStatusTree> tree_;
  std::map<std::string, HTREEITEM> items_;
};

TEST_F(MulStatusTreeTest, TicksSpreadDownAndSettleTheAncestors) {
  struct Step {
    const char* item;
    int state;
    std::map<std::string, int> expect;
  } steps[] = {
      // Ticking a leaf whose brothers are ticked ticks the parent and up.
      {"r/a/x", 3, {{"r/a/x", 3}, {"r/a", 2}, {"r", 2}}},
      {"r/a/y", 3, {{"r/a", 3}, {"r", 2}, {"r/b", 1}}},
      {"r/b", 3, {{"r/b/z", 3}, {"r", 3}}},
      // Unticking one leaf makes the parent and every ancestor partly ticked.
      {"r/a/x", 1, {{"r/a/x", 1}, {"r/a/y", 3}, {"r/a", 2}, {"r", 2}}},
      // Ticking a partly ticked node ticks its whole subtree.
      {"r", 3, {{"r/a/x", 3}, {"r/a/y", 3}, {"r/a", 3}, {"r/b/z", 3}}},
      {"r", 1, {{"r/a/x", 1}, {"r/a", 1}, {"r/b", 1}, {"r/b/z", 1}}},
  };
  Build({"r", "r/a", "r/a/x", "r/a/y", "r/b", "r/b/z"});
  for (const auto& [path, item] : items_)
    EXPECT_EQ(tree_.GetItemState(item), 1) << path << ": a new item is not ticked";
  for (const Step& s : steps) {
    ASSERT_TRUE(tree_.SetCheckState(items_.at(s.item), s.state));
    for (const auto& [path, state] : s.expect)
      EXPECT_EQ(State(path), state) << "after setting " << s.item << " to " << s.state << ": " << path;
  }
}

TEST_F(MulStatusTreeTest, ANewItemUnderATickedParentMakesItPartlyTicked) {
  Build({"r", "r/a", "r/b"});
  tree_.SetCheckState(items_.at("r"), 3);
  Build({"r/c"});
  EXPECT_EQ(State("r/c"), 1);
  EXPECT_EQ(State("r"), 2);
  // Items without a box take no part in a level's state.
  HTREEITEM plain = tree_.InsertCheckItem(u"plain", items_.at("r"), nullptr, 0);
  tree_.SetCheckState(items_.at("r/c"), 3);
  EXPECT_EQ(State("r"), 3);
  EXPECT_EQ(tree_.GetItemState(plain), 0);
}

TEST_F(MulStatusTreeTest, TheTopmostTickedNodesAreListed) {
  Build({"r", "r/a", "r/a/x", "r/a/y", "r/b", "s", "s/c"});
  tree_.SetCheckState(items_.at("r/a/x"), 3);
  tree_.SetCheckState(items_.at("r/b"), 3);
  tree_.SetCheckState(items_.at("s"), 3);
  std::vector<base::string16> found;
  for (HTREEITEM i = tree_.FindFirstTicked(nullptr); i; i = tree_.FindNextTicked(i))
    found.push_back(tree_.GetItemText(i));
  EXPECT_EQ(found, (std::vector<base::string16>{u"x", u"b", u"s"}));
}

TEST_F(MulStatusTreeTest, MouseAndKeysOnTheTree) {
  Build({"r", "r/a", "r/b"});
  UiDriver driver(host_.GetPaintManager());
  std::vector<uibase::UINT> messages;

  // A click on a check box: one tick message, no label message, and the item is selected.
  driver.ClickAt(StateIcon("r/a"));
  auto notes = host_.TakeTreeNotes(&messages);
  ASSERT_EQ(messages, std::vector<uibase::UINT>{kTreeItemTickedMessage});
  EXPECT_EQ(notes[0]->treeName, u"TreeFormat");
  EXPECT_EQ(notes[0]->item, items_.at("r/a"));
  EXPECT_EQ(notes[0]->state, 3);
  EXPECT_EQ(State("r/a"), 3);
  EXPECT_EQ(State("r"), 2);
  EXPECT_EQ(tree_.GetSelectedItem(), items_.at("r/a"));

  // A click on a label: one label message with state 0; the tick stays.
  messages.clear();
  driver.ClickAt(Label("r/b"));
  notes = host_.TakeTreeNotes(&messages);
  ASSERT_EQ(messages, std::vector<uibase::UINT>{kTreeItemClickedMessage});
  EXPECT_EQ(notes[0]->item, items_.at("r/b"));
  EXPECT_EQ(notes[0]->state, 0);
  EXPECT_EQ(State("r/b"), 1);

  // A double click on a label sends label messages like single clicks.
  messages.clear();
  driver.DoubleClickAt(Label("r/b"));
  notes = host_.TakeTreeNotes(&messages);
  ASSERT_FALSE(messages.empty());
  for (uibase::UINT m : messages)
    EXPECT_EQ(m, kTreeItemClickedMessage);

  // Space toggles the caret item without a message.
  messages.clear();
  tree_.SelectItem(items_.at("r/b"));
  uibase::SetFocus(tree_.GetHWND());
  uibase::SendMessage(tree_.GetHWND(), uibase::WM_KEYDOWN, uibase::VK_SPACE, 0);
  EXPECT_EQ(State("r/b"), 3);
  EXPECT_EQ(State("r"), 3);
  EXPECT_TRUE(host_.TakeTreeNotes(&messages).empty());

  // With check boxes off a click on a box changes and sends nothing.
  tree_.SetCheckBoxesOn(false);
  driver.ClickAt(StateIcon("r/a"));
  EXPECT_TRUE(host_.TakeTreeNotes(&messages).empty());
  EXPECT_EQ(State("r/a"), 3);
}

TEST_F(MulStatusTreeTest, CheckPicturesComeFromTheResourceModule) {
  ASSERT_NE(tree_.GetStateImageList(), nullptr);
  EXPECT_GE(tree_.GetStateImageList()->GetImageCount(), 4);
}

}  // namespace
