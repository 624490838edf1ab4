/*
 * Hands threads to a single, lazily started helper that stops and destroys them in the order
 * given. mutex_ guards the queue, busy_ and quit_; work_ wakes the helper and idle_ wakes the
 * callers of WaitUntilIdle. A thread leaves queue_ and sets busy_ under one lock, so idle means an
 * empty queue and no stop in progress.
 */
#include "base/threading/thread_reaper.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "base/at_exit.h"
#include "base/logging.h"
#include "base/threading/platform_thread.h"

namespace base {

namespace {

class ThreadReaper {
 public:
  static ThreadReaper& Get() {
    static ThreadReaper reaper;
    return reaper;
  }

  ~ThreadReaper() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      quit_ = true;
    }
    work_.notify_all();
    // The helper empties queue_ before it returns, so this join also waits for the threads still
    // queued.
    if (helper_.joinable()) helper_.join();
  }

  void Add(std::unique_ptr<Thread> thread) {
    bool queued = false;
    bool setExitTask = false;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      // A failed creation leaves helper_ not joinable, so the next Add tries again.
      if (!helper_.joinable() && !quit_) {
        try {
          helper_ = std::thread([this] { Run(); });
        } catch (const std::system_error& e) {
          LOG(ERROR) << "Cannot start the thread stopper: " << e.what();
        }
      }
      if (helper_.joinable() && !quit_) {
        // Each run of work from idle to idle is waited for at exit.
        setExitTask = queue_.empty() && !busy_;
        queue_.push_back(std::move(thread));
        queued = true;
      }
    }
    if (!queued) {
      // With no helper, or during shutdown, the caller stops the thread itself and waits for its
      // tasks.
      thread->Stop();
      return;
    }
    work_.notify_all();
    // Those left at exit are stopped before the process-wide objects go.
    if (setExitTask) AtExitManager::RegisterTask([] { Get().WaitUntilIdle(); });
  }

  void WaitUntilIdle() {
    std::unique_lock<std::mutex> hold(mutex_);
    idle_.wait(hold, [this] { return queue_.empty() && !busy_; });
  }

 private:
  ThreadReaper() = default;

  void Run() {
    PlatformThread::SetName("thread_stopper");
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
      work_.wait(hold, [this] { return quit_ || !queue_.empty(); });
      if (queue_.empty()) return;
      std::unique_ptr<Thread> thread = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
      // Stop can wait for long tasks. With mutex_ held, Add would block meanwhile, and a task on
      // that thread calling StopThreadSoon would deadlock.
      hold.unlock();
      thread->Stop();
      // Destroyed before busy_ is cleared, so WaitUntilIdle covers the destructor too.
      thread.reset();
      hold.lock();
      busy_ = false;
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable idle_;
  std::deque<std::unique_ptr<Thread>> queue_;
  std::thread helper_;
  bool busy_ = false;
  bool quit_ = false;
};

}  // namespace

void StopThreadSoon(std::unique_ptr<Thread> thread) {
  if (thread) ThreadReaper::Get().Add(std::move(thread));
}

void WaitForStoppedThreads() { ThreadReaper::Get().WaitUntilIdle(); }

}  // namespace base
