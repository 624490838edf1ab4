#include "base/threading/simple_thread.h"

#include <system_error>

#include "base/logging.h"
#include "base/synchronization/waitable_event.h"

namespace base {

SimpleThread::SimpleThread(const std::string& name_prefix) : name_(name_prefix) {}

SimpleThread::~SimpleThread() { JoinIfRunning(); }

void SimpleThread::JoinIfRunning() {
  if (!started_ || joined_ || !thread_.joinable())
    return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();  // deleted by its own thread: it ends on its own
    joined_ = true;
    return;
  }
  Join();
}

bool SimpleThread::Start() {
  if (started_)
    return false;
  WaitableEvent running(WaitableEvent::ResetPolicy::MANUAL,
                        WaitableEvent::InitialState::NOT_SIGNALED);
  try {
    thread_ = std::thread([this, &running] {
      PlatformThread::SetName(name_);
      tid_ = PlatformThread::CurrentId();
      running.Signal();
      ThreadMain();
    });
  } catch (const std::system_error& e) {
    LOG(ERROR) << "Cannot start thread " << name_ << ": " << e.what();
    return false;
  }
  started_ = true;
  running.Wait();
  return true;
}

void SimpleThread::Join() {
  if (!started_ || joined_)
    return;
  if (thread_.joinable())
    thread_.join();
  joined_ = true;
}

void SimpleThread::ThreadMain() { Run(); }

DelegateSimpleThread::DelegateSimpleThread(Delegate* delegate, const std::string& name_prefix)
    : SimpleThread(name_prefix), delegate_(delegate) {}

DelegateSimpleThread::~DelegateSimpleThread() {
  // Joined here, while Run() still reaches this object whole.
  JoinIfRunning();
}

void DelegateSimpleThread::Run() {
  if (delegate_)
    delegate_->Run();
}

}  // namespace base
