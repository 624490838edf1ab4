#ifndef BASE_THREADING_SIMPLE_THREAD_H_
#define BASE_THREADING_SIMPLE_THREAD_H_

#include <atomic>
#include <string>
#include <thread>

#include "base/threading/platform_thread.h"

namespace base {

// A named thread that runs Run() once. Start it, then Join it before the
// objects it uses go away. Destroying a started DelegateSimpleThread that
// was not joined joins it first (from the thread itself it is detached
// instead); other subclasses call JoinIfRunning() in their own destructor.
class SimpleThread {
 public:
  explicit SimpleThread(const std::string& name_prefix);
  virtual ~SimpleThread();
  SimpleThread(const SimpleThread&) = delete;
  SimpleThread& operator=(const SimpleThread&) = delete;

  // Returns once the thread runs and is named; false when it could not be
  // created (or was already started).
  bool Start();
  void Join();

  virtual void Run() = 0;

  const std::string& name() const { return name_; }
  // Kernel id of the thread, known once Start has returned.
  PlatformThreadId tid() const { return tid_; }
  bool HasBeenStarted() const { return started_; }
  bool HasBeenJoined() const { return joined_; }

 protected:
  void JoinIfRunning();

 private:
  void ThreadMain();

  const std::string name_;
  std::thread thread_;
  std::atomic<PlatformThreadId> tid_{0};
  bool started_ = false;
  bool joined_ = false;
};

// A SimpleThread that runs a delegate's Run().
class DelegateSimpleThread : public SimpleThread {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void Run() = 0;
  };

  DelegateSimpleThread(Delegate* delegate, const std::string& name_prefix);
  ~DelegateSimpleThread() override;

  void Run() override;

 private:
  Delegate* delegate_;
};

}  // namespace base

#endif  // BASE_THREADING_SIMPLE_THREAD_H_
