#ifndef VESTERLY_DUI_DIRTREE_H_
#define VESTERLY_DUI_DIRTREE_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "base/strings/string16.h"
#include "base/synchronization/lock.h"

// One folder of a DirTree.
struct DirTreeNode {
  static constexpr uint32_t kNoReference = 0xFFFFFFFF;

  base::string16 name;
  DirTreeNode* nextSibling = nullptr;
  DirTreeNode* firstChild = nullptr;
  uint32_t reference = kNoReference;
  uint32_t secondReference = kNoReference;
  uint32_t value = 0;
  // The folder it hangs under; null for the root and for a folder that was
  // only named as a parent so far.
  DirTreeNode* parent = nullptr;
};

// A folder index keyed by file reference, safe to fill from several threads.
// Entries may come in any order: a parent that is named before its own entry
// is kept aside and hung in place when its entry comes. The tree owns its
// nodes; they stay valid until Clear, SetRoot or the tree's end.
class DirTree {
 public:
  // The root's reference (and its second reference).
  static constexpr uint32_t kRootReference = 5;
  using RootCallback =
      std::function<void(const base::string16& name, DirTreeNode* root, uint32_t value)>;

  DirTree();
  virtual ~DirTree();
  DirTree(const DirTree&) = delete;
  DirTree& operator=(const DirTree&) = delete;

  // Starts a new index whose root is |name|; |callback| (may be empty) is
  // told of the new, still empty root.
  void SetRoot(const base::string16& name, uint32_t value, const RootCallback& callback);
  // Hangs a folder under the folder |parentReference| (after its last child).
  // False without a root, for a reference already entered or a reference
  // that would make the folder its own ancestor.
  bool AddEntry(uint32_t reference, uint32_t parentReference, uint32_t secondReference,
                const base::string16& name, uint32_t value);
  DirTreeNode* GetRoot();
  // Frees every node; the tree has no root afterwards.
  void Clear();

 private:
  DirTreeNode* NewNode();
  void ClearLocked();

  base::Lock lock_;
  DirTreeNode* root_ = nullptr;
  std::map<uint32_t, DirTreeNode*> nodes_;
  std::vector<std::unique_ptr<DirTreeNode>> storage_;
};

#endif  // VESTERLY_DUI_DIRTREE_H_
