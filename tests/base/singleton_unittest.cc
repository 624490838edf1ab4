/*
 * Checks that singletons are made once on first use and deleted by the at-exit manager in force at
 * that time. Each test opens its own ShadowingAtExitManager, whose end of scope runs the
 * deletions, so objects do not leak into the next test. Constructors count into g_constructed and
 * destructors write to g_deleted, which makes creation and order visible.
 */
#include "base/memory/singleton.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/at_exit.h"
#include "base/synchronization/waitable_event.h"

namespace base {
namespace {

// Tracked skips the record while this is null, but Outer does not check, so it must be set before
// an Outer is destroyed.
std::vector<std::string>* g_deleted = nullptr;
std::atomic<int> g_constructed{0};

// Each N is a type of its own and therefore has its own singleton; N also names it in the record,
// as "T9" for 9.
template <int N>
class Tracked {
 public:
  static Tracked* GetInstance() { return Singleton<Tracked>::get(); }
  ~Tracked() {
    if (g_deleted)
      g_deleted->push_back(std::string(1, 'T').append(std::to_string(N)));
  }

 private:
  friend struct DefaultSingletonTraits<Tracked>;
  Tracked() { ++g_constructed; }
};

// Makes another singleton while it is being made.
class Outer {
 public:
  static Outer* GetInstance() { return Singleton<Outer>::get(); }
  ~Outer() { g_deleted->push_back("Outer"); }

 private:
  friend struct DefaultSingletonTraits<Outer>;
  Outer() { Tracked<9>::GetInstance(); }
};

TEST(SingletonTest, CreatedOnceUnderConcurrentFirstCalls) {
  ShadowingAtExitManager exit_manager;
  g_constructed = 0;
  constexpr int kThreads = 16;
  // Holds the threads back so that their first calls fall close together; one Signal releases all
  // of them.
  WaitableEvent go(true, false);
  std::vector<Tracked<1>*> seen(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      go.Wait();
      seen[i] = Tracked<1>::GetInstance();
    });
  go.Signal();
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(g_constructed.load(), 1);
  for (auto* p : seen)
    EXPECT_EQ(p, seen[0]);
}

TEST(SingletonTest, DeletedByTheAtExitManagerInReverseOrderOfCreation) {
  std::vector<std::string> deleted;
  g_deleted = &deleted;
  {
    ShadowingAtExitManager exit_manager;
    Tracked<2>::GetInstance();
    Tracked<3>::GetInstance();
    Outer::GetInstance();  // Tracked<9> is complete before Outer
    Tracked<2>::GetInstance();
    EXPECT_TRUE(deleted.empty());
  }
  // Creation finished in the order T2, T3, T9, Outer, since Outer's constructor makes T9 first.
  // The second call for T2 made nothing, so it appears once.
  EXPECT_EQ(deleted, (std::vector<std::string>{"Outer", "T9", "T3", "T2"}));
  // After the manager ran, a new call makes a new object.
  {
    ShadowingAtExitManager exit_manager;
    g_constructed = 0;
    Tracked<2>::GetInstance();
    EXPECT_EQ(g_constructed.load(), 1);
  }
  g_deleted = nullptr;
}

TEST(AtExitManagerTest, CallbacksRunInReverseOrderAndOnlyForTheInnermostManager) {
  std::vector<int> order;
  auto push = [](void* p) { static_cast<std::vector<int>*>(p)->push_back(0); };
  {
    ShadowingAtExitManager outer;
    AtExitManager::RegisterTask([&] { order.push_back(100); });
    {
      ShadowingAtExitManager inner;
      AtExitManager::RegisterTask([&] { order.push_back(1); });
      AtExitManager::RegisterCallback(push, &order);
      AtExitManager::RegisterTask([&] {
        order.push_back(3);
        // Registered while running: runs too.
        AtExitManager::RegisterTask([&] { order.push_back(4); });
      });
    }
    // The last registered task runs first and pushes 3. The task it registers meanwhile becomes
    // the newest, so 4 comes before the older 0 and 1. The outer manager's 100 has not run yet.
    EXPECT_EQ(order, (std::vector<int>{3, 4, 0, 1}));
    AtExitManager::RegisterTask([&] { order.push_back(101); });
    AtExitManager::ProcessCallbacksNow();
    EXPECT_EQ(order, (std::vector<int>{3, 4, 0, 1, 101, 100}));
  }
  // ProcessCallbacksNow used up the outer manager's tasks, so its destruction adds nothing.
  EXPECT_EQ(order.size(), 6u);
}

}  // namespace
}  // namespace base
