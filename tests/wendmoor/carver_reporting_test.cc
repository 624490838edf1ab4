// How the carver hands files over while it goes on scanning: in the order
// found, through a bounded queue, stopping and failing cleanly.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "wendmoor/carver/carver.h"

namespace wendmoor {
namespace {

using Bytes = std::vector<uint8_t>;

// A whole 1x1 GIF.
const char kGif[] =
    "GIF89a\x01\x00\x01\x00\x00\x00\x00\x2C\0\0\0\0\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B";
// Leaves off the NUL that ends the literal, which gives 29 bytes. strlen would not do, as the GIF
// holds zero bytes itself.
constexpr size_t kGifSize = sizeof(kGif) - 1;
// Far more files than may wait in the queue.
constexpr size_t kFiles = Reporter::kMaxWaiting * 3;
constexpr size_t kSpacing = 4 * kSectorSize;

Bytes VolumeOfGifs() {
  Bytes volume(kFiles * kSpacing + (1 << 20), 0);
  for (size_t i = 0; i < kFiles; ++i) std::memcpy(volume.data() + i * kSpacing, kGif, kGifSize);
  return volume;
}

TEST(CarverReportingTest, EveryFileIsReportedWholeInTheOrderFound) {
  MemorySource source(VolumeOfGifs());
  std::vector<uint64_t> offsets;
  const size_t reported =
      Carver().Run(&source, nullptr, [&](uint64_t offset, const std::string& ext,
                                         const uint8_t* data, size_t length) {
        EXPECT_EQ(ext, "gif");
        // An ASSERT in the sink leaves only the lambda. It keeps memcmp from reading past kGif,
        // and the offset left out then fails the size check below.
        ASSERT_EQ(length, kGifSize);
        EXPECT_EQ(std::memcmp(data, kGif, kGifSize), 0);
        offsets.push_back(offset);
      });
  EXPECT_EQ(reported, kFiles);
  ASSERT_EQ(offsets.size(), kFiles);
  for (size_t i = 0; i < kFiles; ++i) EXPECT_EQ(offsets[i], i * kSpacing);
}

TEST(CarverReportingTest, NothingIsReportedOnceTheStopFlagIsSet) {
  MemorySource source(VolumeOfGifs());
  uint32_t stop = 0;
  size_t calls = 0;
  const size_t reported = Carver().Run(&source, &stop,
                                       [&](uint64_t, const std::string&, const uint8_t*, size_t) {
                                         ++calls;
                                         // The flag is read inside Run while files are still being
                                         // scanned, hence the atomic store; relaxed is enough,
                                         // since no other data hangs on it.
                                         __atomic_store_n(&stop, 1u, __ATOMIC_RELAXED);
                                       });
  EXPECT_EQ(calls, 1u);
  EXPECT_EQ(reported, 1u);
}

TEST(CarverReportingTest, AnExceptionOfTheSinkLeavesRun) {
  MemorySource source(VolumeOfGifs());
  size_t calls = 0;
  EXPECT_THROW(Carver().Run(&source, nullptr,
                            [&](uint64_t, const std::string&, const uint8_t*, size_t) {
                              // Many more files than the queue can hold are still to come, so Run
                              // has to end with work left over and without calling the sink again.
                              if (++calls == 3) throw std::runtime_error("store failed");
                            }),
               std::runtime_error);
  EXPECT_EQ(calls, 3u);
}

TEST(CarverReportingTest, TheScanAndTheReportsWaitAtTheClosedPauseGate) {
  MemorySource source(VolumeOfGifs());
  const size_t blocks = (source.Size() + DataView::kBlockSize - 1) / DataView::kBlockSize;
  std::mutex lock;
  std::condition_variable changed;
  bool open = false;
  size_t waiting = 0;
  std::atomic<size_t> passes{0};
  std::atomic<size_t> reported{0};
  Carver carver;
  carver.SetPauseGate([&] {
    // The scan and the reports may come here at the same time, so open and waiting are touched
    // under the lock alone. Once open is true, later calls pass without sleeping.
    std::unique_lock<std::mutex> hold(lock);
    ++waiting;
    changed.notify_all();
    changed.wait(hold, [&] { return open; });
    --waiting;
    ++passes;
  });
  size_t total = 0;
  // Run blocks at the gate until it is opened, so it needs a thread of its own.
  std::thread scan([&] {
    total = carver.Run(&source, nullptr,
                       [&](uint64_t, const std::string&, const uint8_t*, size_t) { ++reported; });
  });
  {
    // The scan waits at its first block; nothing is reported meanwhile.
    std::unique_lock<std::mutex> hold(lock);
    // An EXPECT, since leaving here would destroy a thread not yet joined and end the process. The
    // gate opens even when the check fails.
    EXPECT_TRUE(changed.wait_for(hold, std::chrono::seconds(30), [&] { return waiting > 0; }));
    EXPECT_EQ(reported.load(), 0u);
    open = true;
  }
  changed.notify_all();
  scan.join();
  EXPECT_EQ(total, kFiles);
  EXPECT_EQ(reported.load(), kFiles);
  // Once at each block and once before each file.
  EXPECT_EQ(passes.load(), blocks + kFiles);
}

// Zeros whose first read waits until released; counts the bytes read.
class HeldSource : public ByteSource {
 public:
  explicit HeldSource(uint64_t size) : size_(size) {}
  uint64_t Size() const override { return size_; }
  int64_t ReadAt(uint64_t offset, uint8_t* buffer, size_t length) override {
    std::unique_lock<std::mutex> hold(lock_);
    started_ = true;
    changed_.notify_all();
    // The wait gives up the lock, so WaitStarted and Release can get in; reads after the release
    // go straight through.
    changed_.wait(hold, [&] { return released_; });
    // offset may not exceed size_, or the unsigned difference would wrap.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(length, size_ - offset));
    std::memset(buffer, 0, n);
    read_ += n;
    return static_cast<int64_t>(n);
  }
  bool WaitStarted() {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::seconds(60), [&] { return started_; });
  }
  void Release() {
    std::lock_guard<std::mutex> hold(lock_);
    released_ = true;
    changed_.notify_all();
  }
  uint64_t read() {
    std::lock_guard<std::mutex> hold(lock_);
    return read_;
  }

 private:
  const uint64_t size_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool started_ = false;
  bool released_ = false;
  uint64_t read_ = 0;
};

// A file dropped (cut short by one found after it) while its content is read
// is read no further than the piece under way, and not handed over.
TEST(CarverReportingTest, AFileDroppedWhileItIsReadIsReadNoFurther) {
  constexpr uint64_t kSize = 64u << 20;
  HeldSource source(kSize);
  size_t sunk = 0;
  Reporter reporter(&source, nullptr,
                    [&](uint64_t, const std::string&, const uint8_t*, size_t) { ++sunk; });
  reporter.Add(0, kSize, "bin");
  // The drop has to come while the first read hangs in the source: Add returns with the reading
  // left to another thread, and Decide(false) is given before Release so that the reader meets it
  // after one piece.
  ASSERT_TRUE(source.WaitStarted());
  reporter.Decide(false);
  source.Release();
  EXPECT_EQ(reporter.Finish(), 0u);
  EXPECT_EQ(sunk, 0u);
  // The limit is loose, 16 of the 64 MiB, so the test does not depend on the exact size of a
  // piece; a file not dropped would be read to its end.
  EXPECT_LT(source.read(), kSize / 4);
}

}  // namespace
}  // namespace wendmoor
