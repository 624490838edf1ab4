#ifndef BASE_MEMORY_SINGLETON_H_
#define BASE_MEMORY_SINGLETON_H_

#include <atomic>
#include <mutex>

#include "base/at_exit.h"

namespace base {

// How a singleton is made and destroyed. A class with a private constructor
// befriends DefaultSingletonTraits<T>.
template <typename T>
struct DefaultSingletonTraits {
  static T* New() { return new T(); }
  static void Delete(T* object) { delete object; }
  // Whether the object is deleted by the at-exit manager; when false it is
  // never deleted.
  static constexpr bool kRegisterAtExit = true;
};

// Leaks the object on purpose (lives until the process is gone).
template <typename T>
struct LeakySingletonTraits : DefaultSingletonTraits<T> {
  static constexpr bool kRegisterAtExit = false;
};

// The process-wide object of type T, created by the first get() (also when
// several threads make that first call at once) and deleted by the at-exit
// manager, so objects go in reverse order of their creation. After the
// deletion a new get() makes a new object (tests with a shadowing manager).
//
//   class Foo {
//    public:
//     static Foo* GetInstance() { return base::Singleton<Foo>::get(); }
//    private:
//     friend struct base::DefaultSingletonTraits<Foo>;
//     Foo();
//   };
template <typename T, typename Traits = DefaultSingletonTraits<T>,
          typename DifferentiatingType = T>
class Singleton {
 public:
  static T* get() {
    T* object = instance_.load(std::memory_order_acquire);
    if (object)
      return object;
    std::lock_guard<std::mutex> hold(create_lock_);
    object = instance_.load(std::memory_order_relaxed);
    if (object)
      return object;
    object = Traits::New();
    instance_.store(object, std::memory_order_release);
    if (Traits::kRegisterAtExit)
      AtExitManager::RegisterCallback(&Singleton::OnExit, nullptr);
    return object;
  }

 private:
  static void OnExit(void*) {
    T* object = nullptr;
    {
      std::lock_guard<std::mutex> hold(create_lock_);
      object = instance_.exchange(nullptr, std::memory_order_acq_rel);
    }
    if (object)
      Traits::Delete(object);
  }

  static inline std::atomic<T*> instance_{nullptr};
  static inline std::mutex create_lock_;
};

}  // namespace base

#endif  // BASE_MEMORY_SINGLETON_H_
