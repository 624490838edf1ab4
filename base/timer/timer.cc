/*
 * Posts one delayed task per wait and ties it to the timer by a token. The posted closure holds
 * only a weak reference, so stopping, restarting or destroying the timer expires the token and the
 * queued run then does nothing.
 */
#include "base/timer/timer.h"

#include "base/logging.h"
#include "base/message_loop/message_loop.h"

namespace base {

TimerBase::~TimerBase() { token_.reset(); }

void TimerBase::Start(const Location& from_here, TimeDelta delay, Closure task) {
  MessageLoop* loop = MessageLoop::current();
  DCHECK(loop);
  if (!loop)
    return;
  runner_ = loop->task_runner();
  from_here_ = from_here;
  delay_ = delay;
  task_ = std::move(task);
  Schedule();
}

void TimerBase::Stop() {
  running_ = false;
  token_.reset();
}

void TimerBase::Reset() {
  if (!runner_ || !task_)
    return;
  Schedule();
}

void TimerBase::Schedule() {
  // Replacing token_ expires the previous one, so a restart leaves a single live run.
  token_ = std::make_shared<TimerBase*>(this);
  std::weak_ptr<TimerBase*> weak = token_;
  running_ = runner_->PostDelayedTask(from_here_, [weak] {
    if (auto token = weak.lock())
      (*token)->Fire();
  }, delay_);
  if (!running_)
    token_.reset();
}

void TimerBase::Fire() {
  // Copy first: the task may stop, restart or delete this timer.
  Closure task = task_;
  // Rescheduling comes before the task, so a Stop() inside the task cancels the next run. No
  // member is touched after the task, which may have deleted the timer.
  if (repeating_) {
    Schedule();
  } else {
    running_ = false;
    token_.reset();
  }
  if (task)
    task();
}

}  // namespace base
