#ifndef BASE_SINGLE_THREAD_TASK_RUNNER_H_
#define BASE_SINGLE_THREAD_TASK_RUNNER_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "base/callback.h"
#include "base/location.h"
#include "base/threading/platform_thread.h"
#include "base/time/time.h"

namespace base {

class MessageLoop;
class TickClock;

// The posting side of one thread's message loop. Any thread may post; the
// tasks run on the loop's thread in the order of posting (delayed tasks when
// their time, read from the loop's clock, has come). The handle is shared and
// stays valid after its loop is gone: a post then drops the task and returns
// false.
class SingleThreadTaskRunner {
 public:
  ~SingleThreadTaskRunner();
  SingleThreadTaskRunner(const SingleThreadTaskRunner&) = delete;
  SingleThreadTaskRunner& operator=(const SingleThreadTaskRunner&) = delete;

  bool PostTask(const Location& from_here, OnceClosure task);
  bool PostTask(OnceClosure task) { return PostTask(Location(), std::move(task)); }
  bool PostDelayedTask(const Location& from_here, OnceClosure task, TimeDelta delay);
  bool PostDelayedTask(OnceClosure task, TimeDelta delay) {
    return PostDelayedTask(Location(), std::move(task), delay);
  }
  // True on the loop's thread while the loop exists.
  bool BelongsToCurrentThread() const;
  bool RunsTasksInCurrentSequence() const { return BelongsToCurrentThread(); }

 private:
  friend class MessageLoop;

  struct PendingTask {
    OnceClosure task;
    Location from_here;
    TimeTicks delayed_run_time;  // null for an immediate task
    uint64_t sequence_num = 0;
  };

  SingleThreadTaskRunner();
  bool AddTask(const Location& from_here, OnceClosure task, TimeDelta delay, bool delayed);
  // Loop side.
  void Attach(PlatformThreadId thread_id, const TickClock* clock);
  void SetClock(const TickClock* clock);
  std::deque<PendingTask> TakeIncoming();
  std::deque<PendingTask> Close();
  int wake_fd() const { return wake_fd_; }
  void Wake();
  void ClearWake();

  mutable std::mutex lock_;
  std::deque<PendingTask> incoming_;
  uint64_t next_sequence_num_ = 0;
  const TickClock* clock_ = nullptr;
  PlatformThreadId thread_id_ = 0;
  bool closed_ = false;
  int wake_fd_ = -1;
};

}  // namespace base

#endif  // BASE_SINGLE_THREAD_TASK_RUNNER_H_
