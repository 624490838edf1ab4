#ifndef BASE_THREADING_THREAD_H_
#define BASE_THREADING_THREAD_H_

#include <memory>
#include <string>
#include <thread>

#include "base/message_loop/message_loop.h"
#include "base/single_thread_task_runner.h"
#include "base/threading/platform_thread.h"

namespace base {

// A named thread with its own message loop. Tasks are posted through
// task_runner(); Stop() runs the tasks already posted, ends the loop and
// joins the thread. The destructor stops it.
class Thread {
 public:
  explicit Thread(const std::string& name);
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the thread and returns once its loop exists; false when the
  // thread could not be created or is already running.
  bool Start();
  // Must not be called from the thread itself.
  void Stop();
  bool IsRunning() const { return running_; }

  // Null before Start; after Stop the handle still exists and posts fail.
  std::shared_ptr<SingleThreadTaskRunner> task_runner() const { return task_runner_; }
  // The thread's loop while it runs, otherwise null.
  MessageLoop* message_loop() const { return message_loop_; }
  const std::string& thread_name() const { return name_; }
  PlatformThreadId GetThreadId() const { return thread_id_; }

 protected:
  // Called on the thread before and after its loop runs.
  virtual void Init() {}
  virtual void CleanUp() {}

 private:
  void ThreadMain(class WaitableEvent* started);

  const std::string name_;
  std::thread thread_;
  std::shared_ptr<SingleThreadTaskRunner> task_runner_;
  MessageLoop* message_loop_ = nullptr;
  PlatformThreadId thread_id_ = 0;
  bool running_ = false;
};

}  // namespace base

#endif  // BASE_THREADING_THREAD_H_
