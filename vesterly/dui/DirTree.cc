/*
 * Builds a folder tree from entries that may arrive in any order, children before their parents
 * included. storage_ owns the nodes, nodes_ finds them by reference, and lock_ guards both.
 * SetRoot must come first, because AddEntry refuses entries until a root exists.
 */
#include "dui/DirTree.h"

DirTree::DirTree() = default;
DirTree::~DirTree() = default;

DirTreeNode* DirTree::NewNode() {
  storage_.push_back(std::make_unique<DirTreeNode>());
  return storage_.back().get();
}

// The caller holds lock_. Node pointers handed out earlier become invalid.
void DirTree::ClearLocked() {
  root_ = nullptr;
  nodes_.clear();
  storage_.clear();
}

void DirTree::SetRoot(const base::string16& name, uint32_t value, const RootCallback& callback) {
  DirTreeNode* root;
  {
    base::AutoLock hold(lock_);
    ClearLocked();
    root = NewNode();
    root->name = name;
    root->reference = kRootReference;
    root->secondReference = kRootReference;
    root->value = value;
    root_ = root;
    nodes_[kRootReference] = root;
  }
  // Told outside the lock, so that it may fill the tree.
  if (callback)
    callback(name, root, value);
}

bool DirTree::AddEntry(uint32_t reference, uint32_t parentReference, uint32_t secondReference,
                       const base::string16& name, uint32_t value) {
  base::AutoLock hold(lock_);
  if (!root_ || reference == parentReference || reference == DirTreeNode::kNoReference)
    return false;
  DirTreeNode* node = nullptr;
  auto known = nodes_.find(reference);
  if (known != nodes_.end()) {
    // Only a folder so far named as a parent takes its entry.
    if (known->second->reference != DirTreeNode::kNoReference)
      return false;
    node = known->second;
  }
  DirTreeNode*& parentSlot = nodes_[parentReference];
  // An unknown parent gets an empty node, filled in when its own entry arrives.
  if (!parentSlot)
    parentSlot = NewNode();
  DirTreeNode* parent = parentSlot;
  // A folder never hangs under itself or under one of its own folders.
  for (DirTreeNode* up = parent; up; up = up->parent) {
    // If 20 hangs under a still empty 10, adding 10 under 20 climbs from 20 to 10 and is refused.
    if (up == node)
      return false;
  }
  if (!node) {
    node = NewNode();
    nodes_[reference] = node;
  }
  node->name = name;
  node->reference = reference;
  node->secondReference = secondReference;
  node->value = value;
  node->parent = parent;
  // Appending at the tail keeps siblings in arrival order.
  DirTreeNode** slot = &parent->firstChild;
  while (*slot)
    slot = &(*slot)->nextSibling;
  *slot = node;
  return true;
}

// The lock covers reading the pointer, not later use of the tree.
DirTreeNode* DirTree::GetRoot() {
  base::AutoLock hold(lock_);
  return root_;
}

void DirTree::Clear() {
  base::AutoLock hold(lock_);
  ClearLocked();
}
