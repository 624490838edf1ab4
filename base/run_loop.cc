/*
 * Starts and stops one run of the current thread's message loop. Both run methods hand this object
 * to MessageLoop::RunHandler, while the quit calls only set flags in a shared State that the
 * closures reach through a weak pointer.
 */
#include "base/run_loop.h"

#include "base/logging.h"
#include "base/message_loop/message_loop.h"

namespace base {

RunLoop::RunLoop() : RunLoop(nullptr) {}

RunLoop::RunLoop(MessagePumpDispatcher* dispatcher)
    : loop_(MessageLoop::current()), dispatcher_(dispatcher), state_(std::make_shared<State>()) {
  DCHECK(loop_);
}

RunLoop::~RunLoop() = default;

void RunLoop::Run() {
  // Nothing in this class clears the flag, so a run after Quit returns here too.
  if (!loop_ || state_->quit)
    return;
  running_ = true;
  loop_->RunHandler(this, false);
  running_ = false;
}

void RunLoop::RunUntilIdle() {
  if (!loop_ || state_->quit)
    return;
  running_ = true;
  loop_->RunHandler(this, true);
  running_ = false;
}

void RunLoop::Quit() { state_->quit = true; }

void RunLoop::QuitWhenIdle() { state_->quit_when_idle = true; }

Closure RunLoop::QuitClosure() {
  std::weak_ptr<State> weak = state_;
  return [weak] {
    if (auto state = weak.lock())
      state->quit = true;
  };
}

Closure RunLoop::QuitWhenIdleClosure() {
  std::weak_ptr<State> weak = state_;
  return [weak] {
    if (auto state = weak.lock())
      state->quit_when_idle = true;
  };
}

}  // namespace base
