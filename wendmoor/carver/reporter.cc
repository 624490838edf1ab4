#include "wendmoor/carver/reporter.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

namespace wendmoor {

namespace {

// Contents are read in pieces of this size, so that a stop request ends a
// long read soon.
constexpr size_t kReadPiece = 4u << 20;
// Fresh memory of a content at least this long is faulted in by a helper.
constexpr size_t kPrefaultFrom = 16u << 20;
constexpr size_t kPrefaultStep = 2u << 20;

// Faults in the pages of fresh memory from its end backwards while the
// reader fills it from the front, so that two cores share the zeroing of new
// pages. Never writes to the memory; stops where the reader is about to be.
class Prefaulter {
 public:
  Prefaulter(uint8_t* data, size_t length) {
    thread_ = std::thread([this, data, length] {
      size_t end = (length + 4095) & ~size_t{4095};
      while (end > 0) {
        const size_t start = (end - 1) / kPrefaultStep * kPrefaultStep;
        if (start < readerAt_.load(std::memory_order_relaxed) + kReadPiece) return;
        if (madvise(data + start, end - start, MADV_POPULATE_WRITE) != 0) return;
        end = start;
      }
    });
  }
  ~Prefaulter() {
    readerAt_.store(SIZE_MAX / 2, std::memory_order_relaxed);
    thread_.join();
  }
  void ReaderAt(size_t at) { readerAt_.store(at, std::memory_order_relaxed); }

 private:
  std::atomic<size_t> readerAt_{0};
  std::thread thread_;
};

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
  std::optional<Prefaulter> prefaulter;
  if (content_.fresh() && file.length >= kPrefaultFrom) {
    try {
      prefaulter.emplace(data, static_cast<size_t>(file.length));
    } catch (const std::system_error&) {
      // No helper thread: the reader faults the pages in itself.
    }
  }
  for (uint64_t done = 0; done < file.length;) {
    if (prefaulter) prefaulter->ReaderAt(static_cast<size_t>(done));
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
