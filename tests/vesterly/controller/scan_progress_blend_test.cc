// The progress the scanning page shows while found files wait to be shown:
// it counts them, so it never stands still while they come, and its time
// left is never 0 before the end.
#include "controller/ScanProgressBlend.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gtest/gtest.h"

namespace {

constexpr double kPace = 0.005;
constexpr int64_t kTicksPerSecond = 10000000;

struct Shown {
  double at;  // seconds
  int percent;
  int seconds;
};

class ScanProgressBlendTest : public ::testing::Test {
 protected:
  ScanProgressBlendTest() : blend_(kPace, [this] { return now_; }) { blend_.Begin(); }

  void Advance(double seconds) { now_ += static_cast<int64_t>(seconds * kTicksPerSecond); }
  void Take() {
    double percent = 0;
    int seconds = 0;
    if (blend_.Next(&percent, &seconds))
      shown_.push_back({static_cast<double>(now_) / kTicksPerSecond, static_cast<int>(percent),
                        seconds});
  }
  // The longest time one whole percent was shown, and the time of the scan.
  double LongestHold() const {
    double longest = 0, since = 0;
    int percent = -1;
    for (const Shown& s : shown_) {
      if (s.percent != percent) {
        percent = s.percent;
        since = s.at;
      }
      longest = std::max(longest, s.at - since);
    }
    return longest;
  }

  int64_t now_ = 0;
  ScanProgressBlend blend_;
  std::vector<Shown> shown_;
};

TEST_F(ScanProgressBlendTest, ABurstOfFoundFilesIsCountedUntilTheLastIsShown) {
  // The reader reads a deleted folder of 1,200 files in its first 1.2 s,
  // telling its progress every 0.1 s; the files are shown 5 ms apart from
  // the time they were found; the page looks every 0.1 s.
  constexpr int kFiles = 1200;
  double found = 0;
  size_t shownFiles = 0;
  for (int tenth = 1; shownFiles < kFiles; ++tenth) {
    Advance(0.1);
    const double t = tenth * 0.1;
    if (t <= 1.2 + 1e-9) {
      found = kFiles * t / 1.2;
      blend_.Reading(t < 1.2 - 1e-9 ? 80.0 * t / 1.2 : 100.0, t < 1.2 - 1e-9 ? 1 : 0);
    }
    shownFiles = std::min<size_t>(static_cast<size_t>(found), static_cast<size_t>(t / kPace));
    blend_.Waiting(static_cast<size_t>(found) - shownFiles);
    if (t >= 1.2 - 1e-9) blend_.ReaderEnded();
    Take();
  }
  ASSERT_FALSE(shown_.empty());
  const double total = shown_.back().at;
  EXPECT_GE(total, kFiles * kPace - 0.1);
  // The reader's last word once the last file is shown.
  EXPECT_EQ(shown_.back().percent, 100);
  EXPECT_EQ(shown_.back().seconds, 0);
  for (size_t i = 0; i + 1 < shown_.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(shown_[i].percent, 100);
    EXPECT_GT(shown_[i].seconds, 0);
    EXPECT_LE(shown_[i].percent, shown_[i + 1].percent);
  }
  // No percent held for more than a tenth of the scan.
  EXPECT_LE(LongestHold(), total / 10) << total;
  // While the files were still to come the time left counted them.
  const auto at3 = std::find_if(shown_.begin(), shown_.end(),
                                [](const Shown& s) { return s.at >= 3.0 - 1e-9; });
  ASSERT_NE(at3, shown_.end());
  EXPECT_NEAR(at3->seconds, 3, 1);
  EXPECT_GT(at3->percent, 40);
  EXPECT_LT(at3->percent, 70);
}

TEST_F(ScanProgressBlendTest, WithoutFilesWaitingTheReadersOwnIsShown) {
  blend_.Reading(30, -1);
  Take();
  blend_.Reading(50, 7);
  Take();
  // Less than a second left, and work remains: one second.
  blend_.Reading(99, 0);
  Take();
  blend_.Reading(100, 0);
  Take();
  ASSERT_EQ(shown_.size(), 4u);
  EXPECT_EQ(shown_[0].percent, 30);
  EXPECT_EQ(shown_[0].seconds, -1);
  EXPECT_EQ(shown_[1].percent, 50);
  EXPECT_EQ(shown_[1].seconds, 7);
  EXPECT_EQ(shown_[2].percent, 99);
  EXPECT_EQ(shown_[2].seconds, 1);
  EXPECT_EQ(shown_[3].percent, 100);
  EXPECT_EQ(shown_[3].seconds, 0);
}

TEST_F(ScanProgressBlendTest, NothingBeforeTheReaderHasToldAndNothingMovesWhilePaused) {
  blend_.Waiting(500);
  Take();
  EXPECT_TRUE(shown_.empty());
  blend_.Reading(100, 0);
  Take();
  ASSERT_EQ(shown_.size(), 1u);
  const Shown first = shown_.back();
  EXPECT_LT(first.percent, 100);
  EXPECT_EQ(first.seconds, 3);  // 500 files at 5 ms
  blend_.Hold();
  Advance(10);
  Take();
  EXPECT_EQ(shown_.size(), 1u);
  blend_.Resume();
  Advance(1);
  Take();
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_GT(shown_.back().percent, first.percent);
}

}  // namespace
