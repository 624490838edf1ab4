#ifndef BASE_AT_EXIT_H_
#define BASE_AT_EXIT_H_

#include <functional>
#include <mutex>
#include <vector>

namespace base {

// Runs registered callbacks, the last registered first, when it is destroyed
// (or on ProcessCallbacksNow). Create one on the stack of main(); process-wide
// objects register their deletion with it. Managers nest: a new one hides the
// current one until it is destroyed.
class AtExitManager {
 public:
  using AtExitCallbackType = void (*)(void*);

  AtExitManager();
  virtual ~AtExitManager();
  AtExitManager(const AtExitManager&) = delete;
  AtExitManager& operator=(const AtExitManager&) = delete;

  // Registers with the innermost manager. Returns false (and the callback is
  // never run) when no manager exists.
  static bool RegisterCallback(AtExitCallbackType func, void* param);
  static bool RegisterTask(std::function<void()> task);
  // Runs the callbacks of the innermost manager now, in reverse order of
  // registration; callbacks registered meanwhile run too.
  static void ProcessCallbacksNow();
  static bool IsActive();

 private:
  void RunCallbacks();

  std::mutex lock_;
  std::vector<std::function<void()>> stack_;
  AtExitManager* next_manager_;
};

// For tests: objects registered while it lives are deleted when it goes,
// without touching the objects of the outer manager.
class ShadowingAtExitManager : public AtExitManager {
 public:
  ShadowingAtExitManager() = default;
};

}  // namespace base

#endif  // BASE_AT_EXIT_H_
