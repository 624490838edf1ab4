/*
 * Queues tasks from any thread for one loop thread and wakes that thread through an eventfd. Posts
 * append to incoming_ under lock_, the loop side takes the whole queue at once with TakeIncoming,
 * and Close ends posting for good. A clock must be attached before a delayed task is posted, since
 * AddTask reads it.
 */
#include "base/single_thread_task_runner.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "base/time/tick_clock.h"

namespace base {

// Non-blocking, so neither Wake nor ClearWake can stall; if creation fails, the descriptor is
// negative and both do nothing.
SingleThreadTaskRunner::SingleThreadTaskRunner()
    : wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SingleThreadTaskRunner::~SingleThreadTaskRunner() {
  if (wake_fd_ >= 0)
    close(wake_fd_);
}

bool SingleThreadTaskRunner::PostTask(const Location& from_here, OnceClosure task) {
  return AddTask(from_here, std::move(task), TimeDelta(), false);
}

bool SingleThreadTaskRunner::PostDelayedTask(const Location& from_here, OnceClosure task,
                                             TimeDelta delay) {
  return AddTask(from_here, std::move(task), delay, true);
}

bool SingleThreadTaskRunner::AddTask(const Location& from_here, OnceClosure task, TimeDelta delay,
                                     bool delayed) {
  if (!task)
    return false;
  bool was_empty;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (closed_)
      return false;  // |task| is destroyed outside the lock
    PendingTask pending;
    pending.task = std::move(task);
    pending.from_here = from_here;
    if (delayed) {
      if (delay < TimeDelta())
        delay = TimeDelta();
      pending.delayed_run_time = clock_->NowTicks() + delay;
    }
    // Numbered under the lock, so the numbers follow the order of the queue.
    pending.sequence_num = next_sequence_num_++;
    // Only a post into an empty queue wakes the loop; the next TakeIncoming collects later ones as
    // well.
    was_empty = incoming_.empty();
    incoming_.push_back(std::move(pending));
  }
  if (was_empty)
    Wake();
  return true;
}

bool SingleThreadTaskRunner::BelongsToCurrentThread() const {
  std::lock_guard<std::mutex> hold(lock_);
  return !closed_ && thread_id_ == PlatformThread::CurrentId();
}

void SingleThreadTaskRunner::Attach(PlatformThreadId thread_id, const TickClock* clock) {
  std::lock_guard<std::mutex> hold(lock_);
  thread_id_ = thread_id;
  clock_ = clock;
}

void SingleThreadTaskRunner::SetClock(const TickClock* clock) {
  std::lock_guard<std::mutex> hold(lock_);
  clock_ = clock;
}

std::deque<SingleThreadTaskRunner::PendingTask> SingleThreadTaskRunner::TakeIncoming() {
  std::lock_guard<std::mutex> hold(lock_);
  std::deque<PendingTask> out;
  out.swap(incoming_);
  return out;
}

std::deque<SingleThreadTaskRunner::PendingTask> SingleThreadTaskRunner::Close() {
  std::lock_guard<std::mutex> hold(lock_);
  // Set under the lock that AddTask checks, so no task can enter once the queue is taken.
  closed_ = true;
  std::deque<PendingTask> out;
  out.swap(incoming_);
  return out;
}

void SingleThreadTaskRunner::Wake() {
  if (wake_fd_ < 0)
    return;
  uint64_t one = 1;
  ssize_t r = write(wake_fd_, &one, sizeof(one));
  (void)r;  // a full counter already means "wake up"
}

void SingleThreadTaskRunner::ClearWake() {
  if (wake_fd_ < 0)
    return;
  uint64_t count;
  // One read resets the counter to zero, however many wakes have added up.
  ssize_t r = read(wake_fd_, &count, sizeof(count));
  (void)r;
}

}  // namespace base
