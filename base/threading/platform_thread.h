#ifndef BASE_THREADING_PLATFORM_THREAD_H_
#define BASE_THREADING_PLATFORM_THREAD_H_

#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/threading/sleeper.h"
#include "base/time/time.h"

namespace base {

using PlatformThreadId = pid_t;

class PlatformThread {
 public:
  // Kernel id of the calling thread.
  static PlatformThreadId CurrentId();
  // Pauses the calling thread through the process sleeper.
  static void Sleep(TimeDelta duration);
  // Pauses through the process sleeper until |duration| has passed or
  // |wake| (manual reset) is signalled; true when it was signalled.
  static bool SleepUnless(TimeDelta duration, WaitableEvent* wake);
  // Names the calling thread; the kernel keeps the first 15 bytes.
  static void SetName(std::string_view name);
  static std::string GetName();

  // Replaces the process sleeper (null restores the real one); returns the
  // previous one. The sleeper must outlive its use.
  static Sleeper* SetSleeper(Sleeper* sleeper);
  static Sleeper* GetSleeper();
};

// Installs a sleeper for the lifetime of the object (tests).
class ScopedSleeperOverride {
 public:
  explicit ScopedSleeperOverride(Sleeper* sleeper)
      : previous_(PlatformThread::SetSleeper(sleeper)) {}
  ~ScopedSleeperOverride() { PlatformThread::SetSleeper(previous_); }
  ScopedSleeperOverride(const ScopedSleeperOverride&) = delete;
  ScopedSleeperOverride& operator=(const ScopedSleeperOverride&) = delete;

 private:
  Sleeper* previous_;
};

}  // namespace base

#endif  // BASE_THREADING_PLATFORM_THREAD_H_
