#include "wendmoor/carver/reporter.h"

#include <algorithm>
#include <utility>

namespace wendmoor {

namespace {

// Contents are read in pieces of this size, so that a stop request ends a
// long read soon.
constexpr size_t kReadPiece = 4u << 20;

}  // namespace

Reporter::Reporter(ByteSource* source, const uint32_t* stopFlag, CarvedFileSink sink)
    : source_(source), stopFlag_(stopFlag), sink_(std::move(sink)) {
  thread_ = std::thread([this] { Loop(); });
}

Reporter::~Reporter() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    closing_ = true;
    dropping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool Reporter::Stopped() const {
  return stopFlag_ && __atomic_load_n(stopFlag_, __ATOMIC_RELAXED) != 0;
}

void Reporter::Add(uint64_t offset, uint64_t length, const std::string& extension) {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return waiting_.size() < kMaxWaiting || dropping_; });
  if (dropping_) return;
  waiting_.push_back({offset, length, extension});
  changed_.notify_all();
}

size_t Reporter::Finish() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    closing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return reported_;
}

bool Reporter::ReadContent(const Waiting& file, uint8_t* data) {
  for (uint64_t done = 0; done < file.length;) {
    if (Stopped()) return false;
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(kReadPiece, file.length - done));
    if (ReadFully(source_, file.offset + done, data + done, piece) != piece) return false;
    done += piece;
  }
  return true;
}

void Reporter::Loop() {
  for (;;) {
    Waiting file;
    {
      std::unique_lock<std::mutex> hold(lock_);
      changed_.wait(hold, [this] { return !waiting_.empty() || closing_; });
      if (waiting_.empty() || dropping_) return;
      file = std::move(waiting_.front());
      waiting_.pop_front();
    }
    changed_.notify_all();
    if (Stopped()) continue;
    const size_t size = static_cast<size_t>(file.length);
    uint8_t* data = content_.Get(size);
    if (!data || !ReadContent(file, data)) continue;
    try {
      sink_(file.offset, file.extension, data, size);
    } catch (...) {
      std::lock_guard<std::mutex> hold(lock_);
      failure_ = std::current_exception();
      dropping_ = true;
      waiting_.clear();
      changed_.notify_all();
      return;
    }
    ++reported_;
  }
}

}  // namespace wendmoor
