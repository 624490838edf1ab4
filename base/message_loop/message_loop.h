#ifndef BASE_MESSAGE_LOOP_MESSAGE_LOOP_H_
#define BASE_MESSAGE_LOOP_MESSAGE_LOOP_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <set>

#include "base/callback.h"
#include "base/location.h"
#include "base/message_loop/message_pump_dispatcher.h"
#include "base/message_loop/native_event_source.h"
#include "base/single_thread_task_runner.h"
#include "base/time/time.h"

namespace base {

class RunLoop;
class TickClock;

// The message loop of one thread: runs posted tasks in FIFO order, delayed
// tasks and timers when the loop's clock says their time has come, and (on a
// UI loop) the native events of a NativeEventSource in between. Loops nest:
// a RunLoop started from inside a task (a modal loop) runs posted tasks,
// timers and native events too. At most one loop per thread; it must be
// destroyed on its thread. Tasks still pending when it is destroyed are
// dropped, and later posts through its task runner return false.
class MessageLoop {
 public:
  enum class Type { DEFAULT, UI };

  explicit MessageLoop(Type type = Type::DEFAULT);
  virtual ~MessageLoop();
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // The loop of the calling thread, or null.
  static MessageLoop* current();

  // Thread-safe; the same as posting through task_runner().
  bool PostTask(const Location& from_here, OnceClosure task);
  bool PostTask(OnceClosure task) { return PostTask(Location(), std::move(task)); }
  bool PostDelayedTask(const Location& from_here, OnceClosure task, TimeDelta delay);
  bool PostDelayedTask(OnceClosure task, TimeDelta delay) {
    return PostDelayedTask(Location(), std::move(task), delay);
  }
  // The shareable posting handle (stays valid after the loop is gone).
  const std::shared_ptr<SingleThreadTaskRunner>& task_runner() const { return task_runner_; }

  // Runs until Quit (same as RunLoop().Run()).
  void Run();
  // Runs what is ready now (posted tasks, due timers, pending native events),
  // including what those post without delay, and returns without blocking.
  void RunUntilIdle();
  // Ends the innermost running loop as soon as the current task returns.
  void Quit();
  void QuitNow() { Quit(); }
  // Ends the innermost running loop once nothing is ready to run.
  void QuitWhenIdle();
  // Wakes a blocked loop so that it looks at its clock again.
  void ScheduleWork();

  bool is_running() const { return current_run_loop_ != nullptr; }
  bool IsNested() const { return run_depth_ > 1; }
  int run_depth() const { return run_depth_; }
  Type type() const { return type_; }

  // The clock of delayed tasks and timers (default: the real monotonic
  // clock). Set it before posting delayed work; the clock must outlive the
  // loop.
  void SetTickClock(const TickClock* clock);
  const TickClock* tick_clock() const { return clock_; }

 protected:
  NativeEventSource* native_source_ = nullptr;

 private:
  friend class RunLoop;

  using PendingTask = SingleThreadTaskRunner::PendingTask;
  struct DelayedOrder {
    bool operator()(const PendingTask& a, const PendingTask& b) const;
  };

  void RunHandler(RunLoop* run_loop, bool until_idle);
  void ReloadWorkQueue();
  // One step of work; returns true when something ran.
  bool DoNativeWork(RunLoop* run_loop);
  bool DoWork(RunLoop* run_loop);
  bool DoDelayedWork(RunLoop* run_loop);
  void RunTask(PendingTask& pending);
  void WaitForWork();
  void DeletePendingTasks();

  const Type type_;
  std::shared_ptr<SingleThreadTaskRunner> task_runner_;
  const TickClock* clock_;
  std::deque<PendingTask> work_queue_;
  std::multiset<PendingTask, DelayedOrder> delayed_queue_;
  RunLoop* current_run_loop_ = nullptr;
  int run_depth_ = 0;
  bool native_fd_ready_ = false;
  MessageLoop* previous_loop_ = nullptr;
};

// A message loop that also carries the window system's events.
class MessageLoopForUI : public MessageLoop {
 public:
  // Takes the thread's window-system source (see SetThreadNativeEventSource).
  MessageLoopForUI();
  // The window system of the calling thread: every UI loop made on this
  // thread from now on (and the current one) carries its events. Null
  // removes it.
  static void SetThreadNativeEventSource(NativeEventSource* source);
  // The calling thread's loop when it is a UI loop, or null.
  static MessageLoopForUI* current();

  // Plugs the window system in (not owned; null removes it). The source's
  // events are dispatched through the running RunLoop's dispatcher.
  void SetNativeEventSource(NativeEventSource* source) { native_source_ = source; }
  NativeEventSource* native_event_source() const { return native_source_; }
};

}  // namespace base

#endif  // BASE_MESSAGE_LOOP_MESSAGE_LOOP_H_
