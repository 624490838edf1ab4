#ifndef VESTERLY_CONTROLLER_FOUNDFILEPACER_H_
#define VESTERLY_CONTROLLER_FOUNDFILEPACER_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "base/time/time.h"

class PartitionerInfo;
class RecoverFileInfo;

// The found files of a scan on their way to the page: readers hand them over
// as they find them and read on, while a thread of the pacer's own shows them
// one at a time, waiting |pace| before each (base::PlatformThread::Sleep) and
// passing the scan's pause gate, and telling |shown| after each. At most
// kMostWaiting wait: a reader that finds more waits for room. Once the stop
// flag is set the files still waiting are shown at once, and no reader waits.
class FoundFilePacer {
 public:
  static constexpr size_t kMostWaiting = 4096;

  // Shows one file (the record is the callee's).
  using Show = std::function<void(PartitionerInfo* volume, std::unique_ptr<RecoverFileInfo> file)>;
  // Told the number waiting (or being shown) at each change, in order
  // (under the pacer's lock: it must not call back).
  using Counted = std::function<void(size_t waiting)>;

  FoundFilePacer(base::TimeDelta pace, const std::atomic<uint32_t>* stopFlag, Show show,
                 std::function<void()> passGate, Counted counted,
                 std::function<void()> shown);
  // Shows what waits (at once when stopped) and joins the thread.
  ~FoundFilePacer();
  FoundFilePacer(const FoundFilePacer&) = delete;
  FoundFilePacer& operator=(const FoundFilePacer&) = delete;

  // Any thread: queues |file|.
  void Add(PartitionerInfo* volume, std::unique_ptr<RecoverFileInfo> file);
  // Returns once every file added has been shown.
  void Drain();

 private:
  struct Found {
    PartitionerInfo* volume;
    std::unique_ptr<RecoverFileInfo> file;
  };
  bool Stopped() const;
  void Run();

  const base::TimeDelta pace_;
  const std::atomic<uint32_t>* stopFlag_;
  Show show_;
  std::function<void()> passGate_;
  Counted counted_;
  std::function<void()> shown_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Found> waiting_;
  size_t showing_ = 0;  // taken and not shown yet
  bool closing_ = false;
  std::thread thread_;
};

#endif  // VESTERLY_CONTROLLER_FOUNDFILEPACER_H_
