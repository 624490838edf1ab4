// What the carver tells of its progress: the bytes passed of the source's
// size after each block, on the thread that runs it, up to the whole size.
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

}  // namespace
}  // namespace wendmoor
