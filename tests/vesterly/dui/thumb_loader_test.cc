// The thumbnail worker: what it makes of each kind of found file, its pace
// and order, and that replies for gone cells or after a stop are dropped.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/threading/platform_thread.h"
#include "dui/ThumbBar.h"
#include "dui/ThumbCellRegistry.h"
#include "dui/ThumbLoadThreadDelegate.h"
#include "tests/vesterly/controller/controller_test_util.h"
#include "tests/vesterly/dui/preview_test_support.h"
#include "uibase/test/ui_test_env.h"
#include "tests/support/wait_until.h"

namespace {

using preview_test::BmpV5Bytes;
using preview_test::CountingBytes;
using preview_test::PngBytes;

class ThumbLoaderTest : public ::testing::Test {
 protected:
  ThumbLoaderTest() : env_(TOLVANE_SOURCE_DIR "/resource/skin"), sleeper_override_(&sleeper_) {}
  ~ThumbLoaderTest() override { ThumbCellRegistry::GetInstance()->Clear(); }

  // Fake cells: only their pointers travel with the tasks.
  static ThumbBar* Cell(uintptr_t n) { return reinterpret_cast<ThumbBar*>(uintptr_t{0x100} + n); }
  // Runs the UI loop until |done| or a minute has passed.
  void RunUntil(const std::function<bool()>& done) {
    test_support::WaitUntil(done, [this] { env_.RunUntilIdle(); });
  }

  // Holds the worker in the pause that follows each task. The worker posts
  // a task's reply before that pause, so while it is held with no more than
  // some tasks queued, the replies of the tasks it has taken are posted.
  class WorkerPause {
   public:
    explicit WorkerPause(controller_test::RecordingSleeper* sleeper) {
      sleeper->onSleep = [this](size_t) {
        std::unique_lock<std::mutex> hold(lock_);
        if (!armed_) return;
        held_ = true;
        changed_.notify_all();
        changed_.wait(hold, [this] { return !armed_ || letGo_; });
        letGo_ = false;
        held_ = false;
        changed_.notify_all();
      };
    }
    void Arm() {
      std::lock_guard<std::mutex> hold(lock_);
      armed_ = true;
    }
    // Waits (up to a minute) until the worker is held with at most
    // |pending| tasks queued; it is let go from earlier pauses meanwhile.
    bool HoldWhenPendingAtMost(const ThumbLoadThreadDelegate& worker, size_t pending) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      std::unique_lock<std::mutex> hold(lock_);
      while (true) {
        if (!changed_.wait_until(hold, deadline, [this] { return held_ && !letGo_; }))
          return false;
        if (worker.pending_tasks() <= pending) return true;
        letGo_ = true;
        changed_.notify_all();
      }
    }
    void Release() {
      std::lock_guard<std::mutex> hold(lock_);
      armed_ = false;
      changed_.notify_all();
    }

   private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool armed_ = false, held_ = false, letGo_ = false;
  };

  preview_test::StoredFiles stored_;
  uibase::test::UiTestEnvironment env_;
  controller_test::RecordingSleeper sleeper_;
  base::ScopedSleeperOverride sleeper_override_;
  WorkerPause pause_{&sleeper_};
};

TEST_F(ThumbLoaderTest, EachKindOfFileGetsItsReply) {
  std::vector<uint8_t> text100(100), text10k(10000);
  for (size_t i = 0; i < text10k.size(); ++i) text10k[i] = 'a' + i % 26;
  std::copy(text10k.begin(), text10k.begin() + 100, text100.begin());
  std::vector<uint8_t> big_png = PngBytes(1200, 900);
  std::vector<uint8_t> truncated_png(big_png.begin(), big_png.begin() + 60);
  struct Case {
    const char* what;
    RecoverFileInfo* file;
    int32_t kind;
    size_t text_chars;
    int max_side;
  } cases[] = {
      {"png picture", stored_.Add(u"a.png", PngBytes(120, 80)), ThumbReply::kPicture, 0, 120},
      {"large picture scaled on the worker", stored_.Add(u"b.JPG", big_png), ThumbReply::kPicture,
       0, ThumbLoadThreadDelegate::kThumbSize},
      {"BMP as ImageMagick writes it", stored_.Add(u"k.bmp", BmpV5Bytes(300, 200)),
       ThumbReply::kPicture, 0, ThumbLoadThreadDelegate::kThumbSize},
      {"picture that does not decode", stored_.Add(u"c.jpg", truncated_png),
       ThumbReply::kUnsupported, 0, 0},
      {"document of 100 bytes", stored_.Add(u"e.txt", text100), ThumbReply::kText, 100, 0},
      {"document of 10000 bytes", stored_.Add(u"f.txt", text10k), ThumbReply::kText, 260, 0},
      {"empty picture", stored_.Add(u"g.png", {}), ThumbReply::kUnsupported, 0, 0},
      {"empty archive", stored_.Add(u"h.zip", {}), ThumbReply::kUnsupported, 0, 0},
      {"archive", stored_.Add(u"i.zip", CountingBytes(50)), ThumbReply::kIcon, 0, 48},
      {"no extension", stored_.Add(u"noext", CountingBytes(50)), ThumbReply::kIcon, 0, 48},
      {"no file", nullptr, ThumbReply::kUnsupported, 0, 0},
  };
  for (const Case& c : cases) {
    ThumbReply r = ThumbLoadThreadDelegate::Execute(ThumbTask{c.file, nullptr, 0, 0, nullptr});
    EXPECT_EQ(r.kind, c.kind) << c.what;
    EXPECT_EQ(r.text.size(), c.text_chars) << c.what;
    cairo_surface_t* s = r.picture ? r.picture.get() : r.icon.get();
    if (c.max_side) {
      ASSERT_NE(s, nullptr) << c.what;
      EXPECT_EQ(std::max(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)),
                c.max_side)
          << c.what;
    } else {
      EXPECT_EQ(s, nullptr) << c.what;
    }
  }
  // The text as lines: line breaks kept, a tab as blanks, other control bytes as dots.
  const std::string lines = "first line\r\nsecond\tline\x01\n第三行";
  ThumbReply r = ThumbLoadThreadDelegate::Execute(
      ThumbTask{stored_.Add(u"lines.txt", std::vector<uint8_t>(lines.begin(), lines.end())),
                nullptr, 0, 0, nullptr});
  EXPECT_EQ(r.kind, ThumbReply::kText);
  EXPECT_EQ(r.text, u"first line\nsecond    line.\n第三行");
}

// A file whose content is not available, of any kind, says so and why.
TEST_F(ThumbLoaderTest, AFileWithoutContentSaysWhy) {
  struct Case {
    const char* what;
    RecoverFileInfo* file;
    ContentError why;
  } cases[] = {
      {"picture kept out by a full cache disk",
       stored_.AddWithoutContent(u"d.png", 500, ContentError::kNone),
       ContentError::kNotStored},
      {"picture of a cut import",
       stored_.AddWithoutContent(u"d.jpg", 500, ContentError::kNotInDataFile),
       ContentError::kNotInDataFile},
      {"document of a cut import",
       stored_.AddWithoutContent(u"d.txt", 500, ContentError::kNotInDataFile),
       ContentError::kNotInDataFile},
      {"archive of another scan's import",
       stored_.AddWithoutContent(u"d.zip", 500, ContentError::kOtherScan),
       ContentError::kOtherScan},
      {"picture whose place holds another's",
       stored_.AddMisplaced(u"m.png", PngBytes(40, 30)),
       ContentError::kOtherRecord},
      {"document whose place holds another's",
       stored_.AddMisplaced(u"m.txt", CountingBytes(300)),
       ContentError::kOtherRecord},
      {"picture whose stored bytes were altered", stored_.AddAltered(u"a.png", PngBytes(40, 30)),
       ContentError::kAltered},
      {"document whose stored bytes were altered",
       stored_.AddAltered(u"a.txt", CountingBytes(300)), ContentError::kAltered},
  };
  for (const Case& c : cases) {
    ThumbReply r = ThumbLoadThreadDelegate::Execute(ThumbTask{c.file, nullptr, 0, 0, nullptr});
    EXPECT_EQ(r.kind, ThumbReply::kNoContent) << c.what;
    EXPECT_EQ(r.text, ContentErrorText(c.why)) << c.what;
    EXPECT_EQ(r.picture.get(), nullptr) << c.what;
    EXPECT_EQ(r.icon.get(), nullptr) << c.what;
  }
}

TEST_F(ThumbLoaderTest, TheWorkerTakesOneTaskAPeriodInOrderAndStopsWhenAsked) {
  ThumbLoadThreadDelegate worker;
  std::vector<std::string> replies;
  worker.SetReplyHandler([&](ThumbReply& r) {
    replies.push_back(std::to_string(reinterpret_cast<uintptr_t>(r.cell) & 0xFF) + ":" +
                      std::to_string(r.kind));
  });
  RecoverFileInfo* txt = stored_.Add(u"x.txt", CountingBytes(40));
  RecoverFileInfo* zip = stored_.Add(u"y.zip", CountingBytes(40));
  worker.AddTask(txt, Cell(1), 1);
  worker.AddTask(zip, Cell(2), 2);
  EXPECT_TRUE(worker.IsRunning());
  RunUntil([&] { return replies.size() >= 2; });
  EXPECT_EQ(replies, (std::vector<std::string>{"1:3", "2:4"}));
  // Every task is followed by one pause of the period; the reply is posted
  // before it, so the second pause may still be on its way.
  int periods = 0;
  RunUntil([&] {
    for (int64_t us : sleeper_.Take()) periods += us == 100000;
    return periods >= 2;
  });
  EXPECT_GE(periods, 2);

  // A reply posted but not yet delivered when the worker stops is dropped.
  pause_.Arm();
  worker.AddTask(txt, Cell(1), 3);
  ASSERT_TRUE(pause_.HoldWhenPendingAtMost(worker, 0));
  pause_.Release();
  worker.Stop();
  EXPECT_FALSE(worker.IsRunning());
  env_.RunUntilIdle();
  EXPECT_EQ(replies.size(), 2u);
}

TEST_F(ThumbLoaderTest, ADestroyedWorkerDeliversNothingAndTasksAfterAStopRestartIt) {
  std::vector<int32_t> kinds;
  RecoverFileInfo* zip = stored_.Add(u"y.zip", CountingBytes(40));
  {
    ThumbLoadThreadDelegate worker;
    worker.SetReplyHandler([&](ThumbReply& r) { kinds.push_back(r.kind); });
    pause_.Arm();
    for (int i = 0; i < 5; ++i) worker.AddTask(zip, nullptr, 0);
    // A reply is on its way and further tasks are queued.
    ASSERT_TRUE(pause_.HoldWhenPendingAtMost(worker, 4));
    pause_.Release();
  }  // joined here, whatever it was doing
  env_.RunUntilIdle();
  EXPECT_TRUE(kinds.empty());

  ThumbLoadThreadDelegate worker;
  worker.SetReplyHandler([&](ThumbReply& r) { kinds.push_back(r.kind); });
  worker.AddTask(zip, nullptr, 0);
  worker.Stop();
  worker.AddTask(zip, nullptr, 0);
  RunUntil([&] { return !kinds.empty(); });
  EXPECT_EQ(kinds, std::vector<int32_t>{ThumbReply::kIcon});
}

// Home drops the last scan's work while the worker is busy: neither the
// queued tasks nor the reply already on its way arrive, and the worker, never
// waited for, serves the tasks queued afterwards.
TEST_F(ThumbLoaderTest, StaleWorkIsDroppedWithoutWaitingForTheWorker) {
  ThumbLoadThreadDelegate worker;
  std::vector<uintptr_t> cells;
  worker.SetReplyHandler(
      [&](ThumbReply& r) { cells.push_back(reinterpret_cast<uintptr_t>(r.cell) & 0xFF); });
  RecoverFileInfo* zip = stored_.Add(u"y.zip", CountingBytes(40));
  pause_.Arm();
  for (int i = 1; i <= 3; ++i) worker.AddTask(zip, Cell(i), i);
  ASSERT_TRUE(pause_.HoldWhenPendingAtMost(worker, 2));
  worker.DropStaleWork();  // the worker is held: this must not wait for it
  EXPECT_EQ(worker.pending_tasks(), 0u);
  EXPECT_TRUE(worker.IsRunning());
  pause_.Release();
  worker.AddTask(zip, Cell(4), 4);
  RunUntil([&] { return !cells.empty(); });
  env_.RunUntilIdle();
  EXPECT_EQ(cells, std::vector<uintptr_t>{4});
}

}  // namespace
