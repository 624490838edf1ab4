// What the carver tells of its progress: the bytes passed of the source's
// size after each block, on the thread that runs it, up to the whole size;
// bytes read ahead around a candidate are told as they are read, so that the
// share told follows the bytes read.
#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "wendmoor/carver/carver.h"
#include "wendmoor/carver/data_view.h"

namespace wendmoor {
namespace {

constexpr uint64_t kBlock = DataView::kBlockSize;

// Memory whose reads fail in block |bad|.
class FailingBlockSource : public MemorySource {
 public:
  FailingBlockSource(std::vector<uint8_t> bytes, uint64_t bad)
      : MemorySource(std::move(bytes)), bad_(bad) {}
  int64_t ReadAt(uint64_t offset, uint8_t* buffer, size_t length) override {
    if (offset / kBlock == bad_) return -1;
    return MemorySource::ReadAt(offset, buffer, length);
  }

 private:
  uint64_t bad_;
};

std::vector<std::pair<uint64_t, uint64_t>> ProgressOf(ByteSource* source, uint32_t* stop) {
  std::vector<std::pair<uint64_t, uint64_t>> told;
  const std::thread::id runner = std::this_thread::get_id();
  Carver carver;
  carver.SetProgressSink([&](uint64_t done, uint64_t total) {
    EXPECT_EQ(runner, std::this_thread::get_id());
    told.emplace_back(done, total);
    if (stop) *stop = 1;
  });
  carver.Run(source, stop, [](uint64_t, const std::string&, const uint8_t*, size_t) {});
  return told;
}

TEST(CarverProgressTest, BytesPassedAfterEachBlockUpToTheSize) {
  const uint64_t size = 3 * kBlock + kBlock / 2;
  struct Case {
    const char* what;
    std::unique_ptr<ByteSource> source;
    std::vector<std::pair<uint64_t, uint64_t>> told;
  };
  std::vector<Case> cases;
  cases.push_back({"readable", std::make_unique<MemorySource>(std::vector<uint8_t>(size)),
                   {{kBlock, size}, {2 * kBlock, size}, {3 * kBlock, size}, {size, size}}});
  // An unreadable block is passed over and counted as passed.
  cases.push_back({"second block unreadable",
                   std::make_unique<FailingBlockSource>(std::vector<uint8_t>(size), 1),
                   {{kBlock, size}, {2 * kBlock, size}, {3 * kBlock, size}, {size, size}}});
  cases.push_back({"last block unreadable",
                   std::make_unique<FailingBlockSource>(std::vector<uint8_t>(size), 3),
                   {{kBlock, size}, {2 * kBlock, size}, {3 * kBlock, size}, {size, size}}});
  cases.push_back({"empty", std::make_unique<MemorySource>(std::vector<uint8_t>()), {}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.told, ProgressOf(c.source.get(), nullptr));
  }
}

TEST(CarverProgressTest, NothingMoreIsToldOnceStopped) {
  MemorySource source(std::vector<uint8_t>(4 * kBlock));
  uint32_t stop = 0;
  // The sink sets the stop flag at the first block.
  const auto told = ProgressOf(&source, &stop);
  ASSERT_EQ(1u, told.size());
  EXPECT_EQ(std::make_pair(kBlock, 4 * kBlock), told[0]);
}

// Memory that counts the bytes read from it.
class CountingSource : public MemorySource {
 public:
  using MemorySource::MemorySource;
  int64_t ReadAt(uint64_t offset, uint8_t* buffer, size_t length) override {
    const int64_t n = MemorySource::ReadAt(offset, buffer, length);
    if (n > 0) read += static_cast<uint64_t>(n);
    return n;
  }
  uint64_t read = 0;
};

// A PDF start at the first sector whose end marker is nowhere: its measure
// searches the whole source ahead of the first block. With the bytes read as
// the clock, the time left the share told gives, once an eighth of the bytes
// is read, is never more than twice the time that really remains (or a
// block), and the share never falls.
TEST(CarverProgressTest, TheShareToldFollowsTheBytesReadAhead) {
  const uint64_t size = 16 * kBlock;
  std::vector<uint8_t> bytes(size, 0x20);
  const std::string head = "%PDF-1.4\n";
  std::copy(head.begin(), head.end(), bytes.begin());
  CountingSource source(std::move(bytes));
  struct Told {
    uint64_t done, total, read;
  };
  std::vector<Told> told;
  Carver carver;
  carver.SetProgressSink(
      [&](uint64_t done, uint64_t total) { told.push_back({done, total, source.read}); });
  carver.Run(&source, nullptr, [](uint64_t, const std::string&, const uint8_t*, size_t) {});
  const uint64_t allRead = source.read;
  ASSERT_GE(allRead, 2 * size - kBlock);  // searched ahead, then passed
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back().done, told.back().total);
  double before = 0;
  for (const Told& t : told) {
    SCOPED_TRACE(testing::Message() << t.done << " of " << t.total << " after " << t.read);
    ASSERT_GT(t.total, 0u);
    const double share = static_cast<double>(t.done) / static_cast<double>(t.total);
    EXPECT_GE(share, before);
    before = share;
    if (t.read < allRead / 8 || t.done == t.total) continue;
    const double left = static_cast<double>(t.read) * (1 - share) / share;
    EXPECT_LE(left, 2.0 * static_cast<double>(allRead - t.read) + kBlock);
  }
}

}  // namespace
}  // namespace wendmoor
