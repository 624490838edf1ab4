/*
 * Checks a folder tree that is filled from single entries, each naming its own reference and that
 * of its parent. Most checks turn the tree into indented text and compare it as a whole, so names,
 * nesting, order and values are tested together. A root must be set before entries are accepted,
 * and setting a new root or clearing the tree forgets the earlier references. The last test adds
 * entries from several threads at once.
 */
#include "dui/DirTree.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/strings/utf_string_conversions.h"

namespace {

// "name ref/second value" per node, children indented below their folder.
void Print(const DirTreeNode* node, int depth, std::string* out) {
  // Siblings are walked in the loop and children by recursion, so the text follows the tree's own
  // order. A null node prints nothing.
  for (; node; node = node->nextSibling) {
    *out += std::string(depth * 2, ' ') + base::UTF16ToUTF8(node->name) + " " +
            std::to_string(node->reference) + "/" + std::to_string(node->secondReference) + " " +
            std::to_string(node->value) + "\n";
    Print(node->firstChild, depth + 1, out);
  }
}

std::string Text(DirTree& tree) {
  std::string out;
  Print(tree.GetRoot(), 0, &out);
  return out;
}

// The first five fields are the arguments of AddEntry; |added| is the result it must return.
struct Entry {
  uint32_t reference, parent, second;
  const char16_t* name;
  uint32_t value;
  bool added;
};

TEST(DirTreeTest, EntriesHangUnderTheirFoldersInAnyOrder) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::string tree;
  };
  // The root has reference 5. In the second case 21 arrives first and shows up once its folder 20
  // is added. In the last, 33 is accepted while its parent 32 is unknown. Adding 32 below 33 would
  // then close a loop and is refused, so 33 never gets a place under the root and is not printed.
  const Case cases[] = {
      {"folders in order",
       {{10, 5, 1, u"Users", 0, true},
        {11, 10, 2, u"alice", 7, true},
        {12, 5, 3, u"Windows", 0, true},
        {13, 10, 4, u"bob", 0, true}},
       "C: 5/5 9\n  Users 10/1 0\n    alice 11/2 7\n    bob 13/4 0\n  Windows 12/3 0\n"},
      {"a child before its folder",
       {{21, 20, 1, u"photos", 0, true}, {20, 5, 2, u"home", 0, true}},
       "C: 5/5 9\n  home 20/2 0\n    photos 21/1 0\n"},
      {"refused: a reference twice, its own parent, its own ancestor, no reference",
       {{30, 5, 1, u"a", 0, true},
        {30, 5, 1, u"again", 0, false},
        {31, 31, 1, u"self", 0, false},
        {5, 30, 1, u"root again", 0, false},
        {33, 32, 1, u"x", 0, true},
        {32, 33, 1, u"loop", 0, false},
        {DirTreeNode::kNoReference, 5, 1, u"none", 0, false}},
       "C: 5/5 9\n  a 30/1 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new tree for each case, so references used in one cannot count as duplicates in the next.
    DirTree tree;
    tree.SetRoot(u"C:", 9, nullptr);
    for (const Entry& e : c.entries)
      EXPECT_EQ(tree.AddEntry(e.reference, e.parent, e.second, e.name, e.value), e.added)
          << base::UTF16ToUTF8(e.name);
    EXPECT_EQ(Text(tree), c.tree);
  }
}

TEST(DirTreeTest, RootCallbackAndClear) {
  DirTree tree;
  EXPECT_EQ(tree.GetRoot(), nullptr);
  // Refused because there is no root yet. The refusal leaves nothing behind: reference 10 is
  // accepted later, in the callback.
  EXPECT_FALSE(tree.AddEntry(10, 5, 1, u"early", 0));
  std::vector<std::string> told;
  // The callback runs before SetRoot returns, with the new root in place and still empty. It calls
  // AddEntry on the same tree, so SetRoot must not hold a plain lock around it, or this would
  // deadlock.
  tree.SetRoot(u"D:", 3, [&](const base::string16& name, DirTreeNode* root, uint32_t value) {
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->firstChild, nullptr);
    told.push_back(base::UTF16ToUTF8(name) + " " + std::to_string(value));
    // The tree can be filled from the callback.
    EXPECT_TRUE(tree.AddEntry(10, 5, 1, u"from callback", 0));
  });
  EXPECT_EQ(told, std::vector<std::string>{"D: 3"});
  EXPECT_EQ(Text(tree), "D: 5/5 3\n  from callback 10/1 0\n");
  // A new root starts a new index.
  tree.SetRoot(u"E:", 0, nullptr);
  EXPECT_EQ(Text(tree), "E: 5/5 0\n");
  // Reference 10 was taken under the old root; that it is accepted again shows the index was
  // emptied along with the nodes.
  EXPECT_TRUE(tree.AddEntry(10, 5, 1, u"again", 0));
  tree.Clear();
  EXPECT_EQ(tree.GetRoot(), nullptr);
  EXPECT_FALSE(tree.AddEntry(11, 5, 1, u"after clear", 0));
}

TEST(DirTreeTest, ThreadsFillOneTree) {
  DirTree tree;
  tree.SetRoot(u"C:", 0, nullptr);
  constexpr uint32_t kThreads = 4;
  constexpr uint32_t kPerThread = 500;
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < kThreads; ++t) {
    // |t| is captured by value since the loop changes it while the threads run.
    threads.emplace_back([&tree, t] {
      // Each thread fills its own chain of folders under one of its own.
      const uint32_t top = 100 + t;
      // No reference is used twice: the top folders are 100 to 103, and the files run from 1000 to
      // 1499 for thread 0 up to 2500 to 2999 for thread 3.
      tree.AddEntry(top, 5, 0, u"t", t);
      for (uint32_t i = 0; i < kPerThread; ++i)
        tree.AddEntry(1000 + t * kPerThread + i, top, 0, u"f", i);
    });
  }
  // All threads must have ended before the walk below, which reads the nodes directly.
  for (std::thread& th : threads)
    th.join();
  // The order of the top folders depends on which thread came first, so they are only counted. The
  // files in one folder all come from one thread and must appear as 0, 1, 2 and so on; |next| ends
  // at 500 if none was lost.
  size_t tops = 0;
  for (const DirTreeNode* top = tree.GetRoot()->firstChild; top; top = top->nextSibling) {
    ++tops;
    uint32_t next = 0;
    for (const DirTreeNode* f = top->firstChild; f; f = f->nextSibling)
      EXPECT_EQ(f->value, next++) << "children keep their order";
    EXPECT_EQ(next, kPerThread);
  }
  EXPECT_EQ(tops, kThreads);
}

}  // namespace
