// The scan's work budget: whatever a recogniser reads, and however, the bytes
// handed to all walks stay within a few reads of each byte of the volume; a
// walk cut short by the budget reports nothing, even one that would take a
// failed read for its end; crafted starts of one format leave the others
// their share.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "wendmoor/carver/carver.h"
#include "wendmoor/carver/data_view.h"
#include "wendmoor/carver/recogniser.h"

namespace wendmoor {
namespace {

using Bytes = std::vector<uint8_t>;

// How a greedy recogniser reads on from its start.
enum class Way { kPeek, kRead, kReadAside, kBytes, kFind };

// Matches every sector that begins with |first| and reads on to the volume's
// end in the given way, counting the bytes it was handed. When every read
// succeeds it claims the rest of the volume, unless it never |claims|; a
// read that fails ends its file there when |lenient| (as a format that ends
// at its last good frame).
class Greedy : public Recogniser {
 public:
  Greedy(char first, Way way, bool lenient, uint64_t* handed, bool claims = true)
      : first_(1, first), way_(way), lenient_(lenient), claims_(claims), handed_(handed) {}
  std::string_view FirstBytes() const override { return first_; }
  bool Matches(const uint8_t* head, size_t size) const override {
    return size > 0 && head[0] == static_cast<uint8_t>(first_[0]);
  }
  std::optional<Carved> Measure(DataView& view, uint64_t start) const override {
    uint64_t at = start;
    const uint64_t end = view.Limit(start);
    Bytes buffer(kSectorSize);
    while (at < end) {
      size_t got = 0;
      switch (way_) {
        case Way::kPeek: {
          const uint8_t* data = nullptr;
          got = view.Peek(at, static_cast<size_t>(end - at), &data);
          break;
        }
        case Way::kRead:
          got = view.Read(at, buffer.data(), kSectorSize) ? kSectorSize : 0;
          break;
        case Way::kReadAside:
          got = view.ReadAside(at, buffer.data(), kSectorSize) ? kSectorSize : 0;
          break;
        case Way::kBytes:
          got = view.U8(at, buffer.data()) ? 1 : 0;
          break;
        case Way::kFind:
          // A marker the volume never holds: the search runs to its end.
          got = view.Find(at, end, "never here") == end ? end - at : 0;
          break;
      }
      if (got == 0) break;
      *handed_ += got;
      at += got;
    }
    if (at < end && !lenient_) return std::nullopt;
    if (at == start || (at == end && !claims_)) return std::nullopt;
    return Carved{at - start, "g"};
  }

 private:
  std::string first_;
  Way way_;
  bool lenient_;
  bool claims_;
  uint64_t* handed_;
};

struct Report {
  uint64_t offset;
  uint64_t length;
};

std::vector<Report> Scan(Carver& carver, const Bytes& volume) {
  MemorySource source(volume);
  std::vector<Report> found;
  carver.Run(&source, nullptr,
             [&](uint64_t offset, const std::string&, const uint8_t*, size_t length) {
               found.push_back({offset, length});
             });
  return found;
}

std::vector<std::unique_ptr<Recogniser>> One(std::unique_ptr<Recogniser> r) {
  std::vector<std::unique_ptr<Recogniser>> all;
  all.push_back(std::move(r));
  return all;
}

TEST(WorkBudgetTest, NoWayOfReadingGoesPastTheBudget) {
  constexpr uint64_t kSize = 2u << 20;
  constexpr uint64_t kBase = 256u << 10;
  constexpr uint64_t kPerByte = 2;
  const Bytes volume(kSize, 'G');
  // Without a budget each way would read the square of the volume over 512.
  for (Way way : {Way::kPeek, Way::kRead, Way::kReadAside, Way::kBytes, Way::kFind}) {
    SCOPED_TRACE(static_cast<int>(way));
    uint64_t handed = 0;
    Carver carver(One(std::make_unique<Greedy>('G', way, false, &handed)));
    carver.SetWorkTerms(kBase, kPerByte);
    Scan(carver, volume);
    const uint64_t allowed = kBase + kPerByte * kSize;
    EXPECT_LE(carver.work(), allowed);
    EXPECT_LE(handed, carver.work());
    // The budget is there to be used: a fair part of it was (each call costs
    // a little besides its bytes).
    EXPECT_GT(carver.work(), allowed / 2);
  }
}

TEST(WorkBudgetTest, AWalkCutShortByTheBudgetReportsNothing) {
  // Room for a quarter of the volume: the first start's walk is cut there.
  const Bytes volume(1u << 20, 'L');
  uint64_t handed = 0;
  Carver carver(One(std::make_unique<Greedy>('L', Way::kRead, true, &handed)));
  carver.SetWorkTerms(256u << 10, 0);
  const std::vector<Report> found = Scan(carver, volume);
  EXPECT_GT(handed, 0u);
  EXPECT_TRUE(found.empty()) << found.size() << " files, the first of " << found[0].length;
}

TEST(WorkBudgetTest, CraftedStartsOfOneFormatLeaveTheOthersTheirShare) {
  // Every sector of the first half starts a greedy walk that reads to the end;
  // a whole GIF lies after them.
  const char gif[] =
      "GIF89a\x01\x00\x01\x00\x00\x00\x00\x2C\0\0\0\0\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B";
  constexpr uint64_t kSize = 2u << 20;
  Bytes volume(kSize, 0);
  for (uint64_t at = 0; at < kSize / 2; at += kSectorSize) volume[at] = 'G';
  std::memcpy(volume.data() + kSize / 2, gif, sizeof(gif) - 1);
  uint64_t handed = 0;
  std::vector<std::unique_ptr<Recogniser>> all;
  all.push_back(std::make_unique<Greedy>('G', Way::kRead, false, &handed, false));
  all.push_back(MakeGifRecogniser());
  Carver carver(std::move(all));
  carver.SetWorkTerms(256u << 10, 2);
  const std::vector<Report> found = Scan(carver, volume);
  const auto gifAt = std::find_if(found.begin(), found.end(),
                                  [&](const Report& r) { return r.offset == kSize / 2; });
  ASSERT_NE(gifAt, found.end());
  EXPECT_EQ(gifAt->length, sizeof(gif) - 1);
  EXPECT_LE(handed, (256u << 10) + 2 * kSize);
}

// Bytes of any size, all zeros, held nowhere.
class Zeros : public ByteSource {
 public:
  explicit Zeros(uint64_t size) : size_(size) {}
  uint64_t Size() const override { return size_; }
  int64_t ReadAt(uint64_t offset, uint8_t* buffer, size_t length) override {
    if (offset >= size_) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(length, size_ - offset));
    std::memset(buffer, 0, n);
    return static_cast<int64_t>(n);
  }

 private:
  uint64_t size_;
};

TEST(WorkBudgetTest, TheBudgetGrowsAsTheScanGoesOn) {
  // A volume far larger than the size cap: a start late in it may spend what
  // an early one could not.
  Zeros source(8 * kMaxFileSize);
  DataView view(&source);
  view.SetWorkTerms(1u << 20, 0);
  const int owner = 0;
  view.BeginStart(0, &owner);
  EXPECT_NO_THROW(view.Spend(1u << 20));
  EXPECT_THROW(view.Spend(1), WorkSpent);
  // The same place again: still spent.
  view.BeginStart(kSectorSize, &owner);
  EXPECT_THROW(view.Spend(1), WorkSpent);

  view.SetWorkTerms(0, 1);
  view.BeginStart(0, &owner);
  const uint64_t first = kMaxFileSize - (1u << 20);
  EXPECT_NO_THROW(view.Spend(first));
  EXPECT_THROW(view.Spend(1), WorkSpent);
  view.BeginStart(4 * kMaxFileSize, &owner);
  EXPECT_NO_THROW(view.Spend(4 * kMaxFileSize));
  uint8_t byte = 0;
  EXPECT_THROW(view.U8(4 * kMaxFileSize, &byte), WorkSpent);
  EXPECT_EQ(view.work(&owner), (1u << 20) + first + 4 * kMaxFileSize);
  // Other owners share the rest, up to four times what one may spend.
  const int other = 0;
  view.BeginStart(4 * kMaxFileSize, &other);
  EXPECT_TRUE(view.U8(4 * kMaxFileSize, &byte));
  EXPECT_NO_THROW(view.Spend(5 * kMaxFileSize - view.work(&other)));
  EXPECT_THROW(view.Spend(1), WorkSpent);
}

}  // namespace
}  // namespace wendmoor
