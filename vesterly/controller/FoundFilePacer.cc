/*
 * Queues found files from any thread and shows them one by one on a thread of its own. lock_
 * guards the queue, showing_ and closing_, and the single condition changed_ serves waiting
 * readers, Drain and the showing thread, hence notify_all throughout.
 */
#include "controller/FoundFilePacer.h"

#include <utility>

#include "base/threading/platform_thread.h"
#include "model/RecoverFileInfo.h"

// thread_ is the last member declared, so all that Run uses is built before the thread starts.
FoundFilePacer::FoundFilePacer(base::TimeDelta pace, const std::atomic<uint32_t>* stopFlag,
                               Show show, std::function<void()> passGate, Counted counted,
                               std::function<void()> shown)
    : pace_(pace),
      stopFlag_(stopFlag),
      show_(std::move(show)),
      passGate_(std::move(passGate)),
      counted_(std::move(counted)),
      shown_(std::move(shown)),
      thread_([this] { Run(); }) {}

FoundFilePacer::~FoundFilePacer() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    closing_ = true;
  }
  changed_.notify_all();
  // Run returns only when the queue is empty, so the join waits until the remaining files are
  // shown.
  thread_.join();
}

bool FoundFilePacer::Stopped() const { return stopFlag_ && stopFlag_->load() != 0; }

void FoundFilePacer::Add(PartitionerInfo* volume, std::unique_ptr<RecoverFileInfo> file) {
  std::unique_lock<std::mutex> hold(lock_);
  // Woken by each file shown; a stop lets the reader go on to its end.
  changed_.wait(hold, [this] { return waiting_.size() < kMostWaiting || Stopped(); });
  waiting_.push_back({volume, std::move(file)});
  if (counted_) counted_(waiting_.size() + showing_);
  hold.unlock();
  changed_.notify_all();
}

void FoundFilePacer::Drain() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return waiting_.empty() && showing_ == 0; });
}

void FoundFilePacer::Run() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return !waiting_.empty() || closing_; });
    if (waiting_.empty()) return;
    ++showing_;
    // Unlocked during the wait and the gate, so readers can go on adding.
    hold.unlock();
    if (!Stopped()) {
      base::PlatformThread::Sleep(pace_);
      if (passGate_) passGate_();
    }
    hold.lock();
    // Only this thread removes entries, so the front one is still there after locking again.
    Found next = std::move(waiting_.front());
    waiting_.pop_front();
    hold.unlock();
    show_(next.volume, std::move(next.file));
    hold.lock();
    // Leaves out the file just shown: with an empty queue this is 0 + 1 - 1 = 0, while showing_
    // still holds Drain back.
    if (counted_) counted_(waiting_.size() + showing_ - 1);
    hold.unlock();
    // Told before a drain can end: what a count of none shows is the last.
    if (shown_) shown_();
    hold.lock();
    --showing_;
    changed_.notify_all();
  }
}
