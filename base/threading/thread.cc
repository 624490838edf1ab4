/*
 * Runs a message loop on a thread of its own and keeps its start and end in step with the caller.
 * Start blocks on an event that ThreadMain signals once the loop, task runner, thread id and
 * Init() are done, so those members are set when Start returns true. Stop posts a quit task behind
 * the queued work, then joins.
 */
#include "base/threading/thread.h"

#include <system_error>

#include "base/logging.h"
#include "base/run_loop.h"
#include "base/synchronization/waitable_event.h"

namespace base {

Thread::Thread(const std::string& name) : name_(name) {}

// A subclass that overrides CleanUp() must call Stop() in its own destructor: by the time this one
// runs, virtual calls reach Thread's empty version.
Thread::~Thread() { Stop(); }

bool Thread::Start() {
  if (running_)
    return false;
  if (thread_.joinable())
    thread_.join();
  WaitableEvent started(WaitableEvent::ResetPolicy::MANUAL,
                        WaitableEvent::InitialState::NOT_SIGNALED);
  try {
    thread_ = std::thread([this, &started] { ThreadMain(&started); });
  } catch (const std::system_error& e) {
    LOG(ERROR) << "Cannot start thread " << name_ << ": " << e.what();
    return false;
  }
  started.Wait();
  running_ = true;
  return true;
}

void Thread::Stop() {
  if (!running_)
    return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    LOG(ERROR) << "Thread " << name_ << " cannot stop itself";
    return;
  }
  task_runner_->PostTask(FROM_HERE, [] {
    if (MessageLoop* loop = MessageLoop::current())
      loop->QuitWhenIdle();
  });
  thread_.join();
  running_ = false;
}

void Thread::ThreadMain(WaitableEvent* started) {
  PlatformThread::SetName(name_);
  {
    MessageLoop loop;
    message_loop_ = &loop;
    task_runner_ = loop.task_runner();
    thread_id_ = PlatformThread::CurrentId();
    Init();
    started->Signal();
    RunLoop().Run();
    CleanUp();
    message_loop_ = nullptr;
  }
}

}  // namespace base
