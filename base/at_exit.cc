/*
 * Keeps a process-wide chain of managers, linked through next_manager_ and headed by
 * g_top_manager, where g_top_lock guards the head. Tasks go to the manager on top, and each
 * manager guards its own stack with lock_. Destruction drains that stack first and unlinks the
 * manager afterwards.
 */
#include "base/at_exit.h"

#include <utility>

namespace base {

namespace {

std::mutex g_top_lock;
AtExitManager* g_top_manager = nullptr;

}  // namespace

AtExitManager::AtExitManager() {
  std::lock_guard<std::mutex> hold(g_top_lock);
  next_manager_ = g_top_manager;
  g_top_manager = this;
}

AtExitManager::~AtExitManager() {
  // Must come before g_top_lock is taken: a callback may call RegisterTask, which locks the same
  // non-recursive mutex.
  RunCallbacks();
  std::lock_guard<std::mutex> hold(g_top_lock);
  if (g_top_manager == this)
    g_top_manager = next_manager_;
}

bool AtExitManager::RegisterCallback(AtExitCallbackType func, void* param) {
  if (!func)
    return false;
  return RegisterTask([func, param] { func(param); });
}

bool AtExitManager::RegisterTask(std::function<void()> task) {
  std::lock_guard<std::mutex> hold(g_top_lock);
  if (!g_top_manager)
    return false;
  // g_top_lock stays held, so the manager cannot be unlinked before the push. The lock order is
  // g_top_lock, then lock_.
  std::lock_guard<std::mutex> hold_stack(g_top_manager->lock_);
  g_top_manager->stack_.push_back(std::move(task));
  return true;
}

void AtExitManager::ProcessCallbacksNow() {
  AtExitManager* manager;
  {
    std::lock_guard<std::mutex> hold(g_top_lock);
    manager = g_top_manager;
  }
  if (manager)
    manager->RunCallbacks();
}

void AtExitManager::RunCallbacks() {
  // A callback may register further callbacks; they run too.
  while (true) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (stack_.empty())
        break;
      task = std::move(stack_.back());
      stack_.pop_back();
    }
    // Runs with lock_ released, so the task can register another one.
    task();
  }
}

bool AtExitManager::IsActive() {
  std::lock_guard<std::mutex> hold(g_top_lock);
  return g_top_manager != nullptr;
}

}  // namespace base

