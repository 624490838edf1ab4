#ifndef BASE_RUN_LOOP_H_
#define BASE_RUN_LOOP_H_

#include <memory>

#include "base/callback.h"
#include "base/message_loop/message_pump_dispatcher.h"

namespace base {

class MessageLoop;

// One run of the calling thread's message loop; runs nested when started
// from inside a task. Create it on the stack of a thread that has a loop.
class RunLoop {
 public:
  RunLoop();
  // Native events of this run go to |dispatcher| (not owned; may be null).
  explicit RunLoop(MessagePumpDispatcher* dispatcher);
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // Runs until Quit (or QuitWhenIdle and nothing left), or until the
  // dispatcher returns false. Returns at once when Quit came first.
  void Run();
  // Runs what is ready and returns without blocking.
  void RunUntilIdle();
  // Ends the run as soon as the current task returns.
  void Quit();
  // Ends the run once nothing is ready to run.
  void QuitWhenIdle();
  // Closures for Quit / QuitWhenIdle, to be run on the loop's thread; they do
  // nothing once this RunLoop is gone.
  Closure QuitClosure();
  Closure QuitWhenIdleClosure();

  bool running() const { return running_; }
  MessagePumpDispatcher* dispatcher() const { return dispatcher_; }

 private:
  friend class MessageLoop;

  struct State {
    bool quit = false;
    bool quit_when_idle = false;
  };

  MessageLoop* loop_;
  MessagePumpDispatcher* dispatcher_;
  std::shared_ptr<State> state_;
  RunLoop* previous_ = nullptr;
  bool running_ = false;
};

}  // namespace base

#endif  // BASE_RUN_LOOP_H_
