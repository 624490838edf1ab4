#include "wendmoor/carver/reporter.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace wendmoor {

namespace {

// Contents are read in pieces of this size, so that a stop request ends a
// long read soon.
constexpr size_t kReadPiece = 4u << 20;
// Fresh memory of a content at least this long is faulted in by helpers.
constexpr size_t kPrefaultFrom = 16u << 20;
constexpr size_t kPrefaultStep = 2u << 20;

// Helpers that fault in fresh memory beside the reader.
constexpr unsigned kPrefaulters = 3;

// Faults in the pages of fresh memory from its end backwards while the
// reader fills it from the front, so that several cores share the zeroing
// of new pages. Never writes to the memory; stops where the reader is about
// to be.
class Prefaulter {
 public:
  Prefaulter(uint8_t* data, size_t length)
      : data_(data), steps_((length + kPrefaultStep - 1) / kPrefaultStep),
        length_((length + 4095) & ~size_t{4095}) {
    try {
      threads_.reserve(kPrefaulters);
      for (unsigned i = 0; i < kPrefaulters; ++i) threads_.emplace_back([this] { Run(); });
    } catch (const std::exception&) {
      // Fewer helpers, or none: the reader faults the rest in itself.
    }
  }
  ~Prefaulter() {
    readerAt_.store(SIZE_MAX / 2, std::memory_order_relaxed);
    for (std::thread& t : threads_) t.join();
  }
  void ReaderAt(size_t at) { readerAt_.store(at, std::memory_order_relaxed); }

 private:
  void Run() {
    for (;;) {
      // Steps are taken from the end, one helper each.
      const size_t taken = taken_.fetch_add(1, std::memory_order_relaxed);
      if (taken >= steps_) return;
      const size_t start = (steps_ - 1 - taken) * kPrefaultStep;
      const size_t end = std::min(start + kPrefaultStep, length_);
      if (start < readerAt_.load(std::memory_order_relaxed) + kReadPiece) return;
      if (madvise(data_ + start, end - start, MADV_POPULATE_WRITE) != 0) return;
    }
  }

  uint8_t* const data_;
  const size_t steps_;
  const size_t length_;
  std::atomic<size_t> taken_{0};
  std::atomic<size_t> readerAt_{0};
  std::vector<std::thread> threads_;
};

}  // namespace

Reporter::Reporter(ByteSource* source, const uint32_t* stopFlag, CarvedFileSink sink,
                   PauseGate pauseGate)
    : source_(source), stopFlag_(stopFlag), sink_(std::move(sink)),
      pauseGate_(std::move(pauseGate)) {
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
  waiting_.push_back({offset, length, extension, Verdict::kOpen});
  readingLast_ = false;
  changed_.notify_all();
}

void Reporter::Decide(bool keep) {
  std::lock_guard<std::mutex> hold(lock_);
  const Verdict verdict = keep ? Verdict::kKeep : Verdict::kDrop;
  if (!waiting_.empty())
    waiting_.back().verdict = verdict;
  else if (readingLast_)
    reading_ = verdict;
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
    prefaulter.emplace(data, static_cast<size_t>(file.length));
  }
  for (uint64_t done = 0; done < file.length;) {
    if (prefaulter) prefaulter->ReaderAt(static_cast<size_t>(done));
    if (Stopped()) return false;
    if (done > 0) {
      // A file dropped meanwhile is read no further.
      std::lock_guard<std::mutex> hold(lock_);
      if (reading_ == Verdict::kDrop || dropping_) return false;
    }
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
      reading_ = file.verdict;
      readingLast_ = waiting_.empty();
    }
    changed_.notify_all();
    if (file.verdict == Verdict::kDrop) continue;
    if (pauseGate_) pauseGate_();
    if (Stopped()) continue;
    const size_t size = static_cast<size_t>(file.length);
    uint8_t* data = content_.Get(size);
    if (!data || !ReadContent(file, data)) continue;
    {
      // A file still open is handed over once kept; one that is never
      // decided (the scan was stopped) is not handed over.
      std::unique_lock<std::mutex> hold(lock_);
      changed_.wait(hold, [this] { return reading_ != Verdict::kOpen || closing_ || dropping_; });
      const bool keep = reading_ == Verdict::kKeep && !dropping_;
      readingLast_ = false;
      if (!keep) continue;
    }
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
