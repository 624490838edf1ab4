#include "base/threading/platform_thread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>

#include "base/synchronization/waitable_event.h"

namespace base {

namespace {

std::atomic<Sleeper*> g_sleeper{nullptr};

}  // namespace

RealSleeper* RealSleeper::GetInstance() {
  static RealSleeper sleeper;
  return &sleeper;
}

void RealSleeper::Sleep(TimeDelta duration) {
  if (duration <= TimeDelta())
    return;
  int64_t us = duration.InMicroseconds();
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(us / 1000000);
  ts.tv_nsec = static_cast<long>((us % 1000000) * 1000);
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

bool Sleeper::SleepUnless(TimeDelta duration, WaitableEvent* wake) {
  if (wake && wake->IsSignaled())
    return true;
  Sleep(duration);
  return wake && wake->IsSignaled();
}

bool RealSleeper::SleepUnless(TimeDelta duration, WaitableEvent* wake) {
  if (!wake) {
    Sleep(duration);
    return false;
  }
  return wake->TimedWait(duration);
}

PlatformThreadId PlatformThread::CurrentId() {
  return static_cast<PlatformThreadId>(syscall(SYS_gettid));
}

void PlatformThread::Sleep(TimeDelta duration) { GetSleeper()->Sleep(duration); }

bool PlatformThread::SleepUnless(TimeDelta duration, WaitableEvent* wake) {
  return GetSleeper()->SleepUnless(duration, wake);
}

void PlatformThread::SetName(std::string_view name) {
  // The kernel keeps 15 bytes; cut at a character boundary.
  size_t n = name.size() < 15 ? name.size() : 15;
  while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
    --n;
  std::string cut(name.substr(0, n));
  pthread_setname_np(pthread_self(), cut.c_str());
}

std::string PlatformThread::GetName() {
  char buf[32] = {};
  if (pthread_getname_np(pthread_self(), buf, sizeof(buf)) != 0)
    return std::string();
  return buf;
}

Sleeper* PlatformThread::SetSleeper(Sleeper* sleeper) {
  Sleeper* previous = g_sleeper.exchange(sleeper);
  return previous ? previous : RealSleeper::GetInstance();
}

Sleeper* PlatformThread::GetSleeper() {
  Sleeper* sleeper = g_sleeper.load();
  return sleeper ? sleeper : RealSleeper::GetInstance();
}

}  // namespace base
