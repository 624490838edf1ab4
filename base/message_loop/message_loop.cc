/*
 * Runs the tasks, timers and native events of one thread. Posts enter the task runner's incoming
 * queue; ReloadWorkQueue sorts them into work_queue_ or delayed_queue_, which the loop then
 * drains. RunHandler repeats native, posted and delayed work, and blocks in WaitForWork only after
 * a pass that found nothing to do. Nested run loops share the queues and form a stack through
 * current_run_loop_.
 */
#include "base/message_loop/message_loop.h"

#include <poll.h>

#include <climits>
#include <exception>

#include "base/logging.h"
#include "base/run_loop.h"
#include "base/time/tick_clock.h"

namespace base {

namespace {

thread_local MessageLoop* g_current_loop = nullptr;
thread_local NativeEventSource* g_thread_native_source = nullptr;

}  // namespace

// Earliest due time first; the sequence number decides between tasks due at the same moment.
bool MessageLoop::DelayedOrder::operator()(const PendingTask& a, const PendingTask& b) const {
  if (a.delayed_run_time != b.delayed_run_time)
    return a.delayed_run_time < b.delayed_run_time;
  return a.sequence_num < b.sequence_num;
}

MessageLoop::MessageLoop(Type type)
    : type_(type),
      task_runner_(new SingleThreadTaskRunner()),
      clock_(DefaultTickClock::GetInstance()) {
  DCHECK(!g_current_loop);
  previous_loop_ = g_current_loop;
  g_current_loop = this;
  task_runner_->Attach(PlatformThread::CurrentId(), clock_);
}

MessageLoop::~MessageLoop() {
  DCHECK(g_current_loop == this);
  DCHECK(!current_run_loop_);
  // Done while this loop is still current, so destructors of dropped tasks can still find it
  // through current().
  DeletePendingTasks();
  g_current_loop = previous_loop_;
}

void MessageLoop::DeletePendingTasks() {
  // Posts made while the tasks are destroyed fail: the runner is closed first.
  std::deque<PendingTask> incoming = task_runner_->Close();
  std::deque<PendingTask> work;
  // Both queues are emptied into locals first, so a task destructor that reaches back into the
  // loop does not touch a container being cleared.
  work.swap(work_queue_);
  std::multiset<PendingTask, DelayedOrder> delayed;
  delayed.swap(delayed_queue_);
}

MessageLoop* MessageLoop::current() { return g_current_loop; }

bool MessageLoop::PostTask(const Location& from_here, OnceClosure task) {
  return task_runner_->PostTask(from_here, std::move(task));
}

bool MessageLoop::PostDelayedTask(const Location& from_here, OnceClosure task, TimeDelta delay) {
  return task_runner_->PostDelayedTask(from_here, std::move(task), delay);
}

void MessageLoop::Run() {
  RunLoop run_loop;
  run_loop.Run();
}

void MessageLoop::RunUntilIdle() {
  RunLoop run_loop;
  run_loop.RunUntilIdle();
}

void MessageLoop::Quit() {
  if (current_run_loop_)
    current_run_loop_->Quit();
}

void MessageLoop::QuitWhenIdle() {
  if (current_run_loop_)
    current_run_loop_->QuitWhenIdle();
}

void MessageLoop::ScheduleWork() { task_runner_->Wake(); }

void MessageLoop::SetTickClock(const TickClock* clock) {
  clock_ = clock ? clock : DefaultTickClock::GetInstance();
  task_runner_->SetClock(clock_);
}

// Each call pushes its RunLoop on the stack and pops it at the end. The quit flag is tested after
// every step, so a quit from a native event keeps the posted tasks from starting. Only this
// RunLoop's own flag counts here; an outer one that was told to quit ends after the nested call
// returns.
void MessageLoop::RunHandler(RunLoop* run_loop, bool until_idle) {
  run_loop->previous_ = current_run_loop_;
  current_run_loop_ = run_loop;
  ++run_depth_;
  const auto quit = [run_loop] { return run_loop->state_->quit; };
  while (!quit()) {
    bool did_work = DoNativeWork(run_loop);
    if (quit())
      break;
    did_work |= DoWork(run_loop);
    if (quit())
      break;
    did_work |= DoDelayedWork(run_loop);
    if (quit())
      break;
    // Work just done may have posted more, so idleness is decided only after a whole pass without
    // work.
    if (did_work)
      continue;
    if (until_idle || run_loop->state_->quit_when_idle)
      break;
    WaitForWork();
  }
  --run_depth_;
  current_run_loop_ = run_loop->previous_;
}

bool MessageLoop::DoNativeWork(RunLoop* run_loop) {
  if (!native_source_) {
    native_fd_ready_ = false;
    return false;
  }
  bool ready = native_fd_ready_ || native_source_->HasPendingEvents();
  // Cleared before dispatching, so a nested loop started by an event handler does not inherit a
  // stale flag.
  native_fd_ready_ = false;
  if (!ready)
    return false;
  if (!native_source_->DispatchEvents(run_loop->dispatcher_))
    run_loop->Quit();
  return true;
}

void MessageLoop::ReloadWorkQueue() {
  for (PendingTask& pending : task_runner_->TakeIncoming()) {
    if (pending.delayed_run_time.is_null())
      work_queue_.push_back(std::move(pending));
    else
      delayed_queue_.insert(std::move(pending));
  }
}

bool MessageLoop::DoWork(RunLoop* run_loop) {
  // New posts are fetched only once the older ones are used up, which keeps FIFO order. If A and B
  // are queued and A posts C, B still runs before C, and C waits for a later reload.
  if (work_queue_.empty())
    ReloadWorkQueue();
  bool did_work = false;
  while (!work_queue_.empty() && !run_loop->state_->quit) {
    // Taken off the queue before it runs, because the task may start a nested loop that works on
    // the same queue.
    PendingTask pending = std::move(work_queue_.front());
    work_queue_.pop_front();
    RunTask(pending);
    did_work = true;
  }
  return did_work;
}

bool MessageLoop::DoDelayedWork(RunLoop* run_loop) {
  if (delayed_queue_.empty())
    return false;
  // The clock is read once per call: with tasks due at 10, 20 and 35 and a time of 20, the first
  // two run and the third waits.
  const TimeTicks now = clock_->NowTicks();
  bool did_work = false;
  while (!delayed_queue_.empty() && !run_loop->state_->quit) {
    auto first = delayed_queue_.begin();
    if (first->delayed_run_time > now)
      break;
    // Set elements are const; extracting the node allows the task to be moved out.
    PendingTask pending = std::move(delayed_queue_.extract(first).value());
    RunTask(pending);
    did_work = true;
  }
  return did_work;
}

void MessageLoop::RunTask(PendingTask& pending) {
  OnceClosure task = std::move(pending.task);
  const char* from = pending.from_here.function_name();
  if (!from || !*from)
    from = "(unknown)";
  // An exception never leaves the loop: it is logged and the loop goes on.
  try {
    task();
  } catch (const std::exception& e) {
    LOG(ERROR) << "Task posted from " << from << " threw: " << e.what();
  } catch (...) {
    LOG(ERROR) << "Task posted from " << from << " threw an exception";
  }
}

// Sleeps until a post, a native event or the earliest delayed task. Nothing runs here; the next
// pass of RunHandler does the work.
void MessageLoop::WaitForWork() {
  struct pollfd fds[2] = {};
  nfds_t count = 1;
  fds[0].fd = task_runner_->wake_fd();
  fds[0].events = POLLIN;
  if (native_source_) {
    if (native_source_->HasPendingEvents())
      return;
    int fd = native_source_->GetFd();
    if (fd >= 0) {
      fds[1].fd = fd;
      fds[1].events = POLLIN;
      count = 2;
    }
  }
  int timeout_ms = -1;
  if (!delayed_queue_.empty()) {
    TimeDelta delay = delayed_queue_.begin()->delayed_run_time - clock_->NowTicks();
    // Rounded up so that 2.3 ms waits 3 ms; rounding down would wake the loop before the task is
    // due and make it spin.
    int64_t ms = delay.InMillisecondsRoundedUp();
    timeout_ms = ms <= 0 ? 0 : (ms > INT_MAX ? INT_MAX : static_cast<int>(ms));
  }
  int r = poll(fds, count, timeout_ms);
  if (r <= 0)
    return;
  // Reset before the next pass fetches the incoming tasks, so a post arriving in between is still
  // picked up.
  if (fds[0].revents)
    task_runner_->ClearWake();
  if (count == 2 && fds[1].revents)
    native_fd_ready_ = true;
}

MessageLoopForUI::MessageLoopForUI() : MessageLoop(Type::UI) {
  native_source_ = g_thread_native_source;
}

void MessageLoopForUI::SetThreadNativeEventSource(NativeEventSource* source) {
  g_thread_native_source = source;
  if (MessageLoopForUI* loop = current())
    loop->SetNativeEventSource(source);
}

MessageLoopForUI* MessageLoopForUI::current() {
  MessageLoop* loop = MessageLoop::current();
  if (!loop || loop->type() != Type::UI)
    return nullptr;
  return static_cast<MessageLoopForUI*>(loop);
}

}  // namespace base
