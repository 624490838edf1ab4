// The thumbnail worker: what it makes of each kind of found file, its pace
// and order, and that replies for gone cells or after a stop are dropped.
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/threading/platform_thread.h"
#include "dui/ThumbBar.h"
#include "dui/ThumbCellRegistry.h"
#include "dui/ThumbLoadThreadDelegate.h"
#include "tests/vesterly/controller/controller_test_util.h"
#include "tests/vesterly/dui/preview_test_support.h"
#include "uibase/test/ui_test_env.h"

namespace {

using preview_test::CountingBytes;
using preview_test::PngBytes;

class ThumbLoaderTest : public ::testing::Test {
 protected:
  ThumbLoaderTest() : env_(TOLVANE_SOURCE_DIR "/resource/skin"), sleeper_override_(&sleeper_) {}
  ~ThumbLoaderTest() override { ThumbCellRegistry::GetInstance()->Clear(); }

  preview_test::StoredFiles stored_;
  uibase::test::UiTestEnvironment env_;
  controller_test::RecordingSleeper sleeper_;
  base::ScopedSleeperOverride sleeper_override_;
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
      {"picture that does not decode", stored_.Add(u"c.jpg", truncated_png),
       ThumbReply::kUnsupported, 0, 0},
      {"picture without stored contents", stored_.Add(u"d.png", PngBytes(10, 10), false),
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
    ThumbReply r = ThumbLoadThreadDelegate::Execute(ThumbTask{c.file, nullptr, 0});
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
                nullptr, 0});
  EXPECT_EQ(r.kind, ThumbReply::kText);
  EXPECT_EQ(r.text, u"first line\nsecond    line.\n第三行");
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
  ThumbBar* cell1 = reinterpret_cast<ThumbBar*>(uintptr_t{0x101});
  ThumbBar* cell2 = reinterpret_cast<ThumbBar*>(uintptr_t{0x102});
  worker.AddTask(txt, cell1, 1);
  worker.AddTask(zip, cell2, 2);
  EXPECT_TRUE(worker.IsRunning());
  for (int i = 0; i < 500 && replies.size() < 2; ++i) {
    usleep(2000);
    env_.RunUntilIdle();
  }
  EXPECT_EQ(replies, (std::vector<std::string>{"1:3", "2:4"}));
  // Every task was followed by one pause of the period.
  int periods = 0;
  for (int64_t us : sleeper_.Take()) periods += us == 100000;
  EXPECT_GE(periods, 2);

  // Replies made but not yet delivered when the worker stops are dropped.
  worker.AddTask(txt, cell1, 3);
  for (int i = 0; i < 500 && worker.pending_tasks() > 0; ++i) usleep(2000);
  usleep(20000);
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
    for (int i = 0; i < 5; ++i) worker.AddTask(zip, nullptr, 0);
    usleep(20000);
  }  // joined here, whatever it was doing
  env_.RunUntilIdle();
  EXPECT_TRUE(kinds.empty());

  ThumbLoadThreadDelegate worker;
  worker.SetReplyHandler([&](ThumbReply& r) { kinds.push_back(r.kind); });
  worker.AddTask(zip, nullptr, 0);
  worker.Stop();
  worker.AddTask(zip, nullptr, 0);
  for (int i = 0; i < 500 && kinds.empty(); ++i) {
    usleep(2000);
    env_.RunUntilIdle();
  }
  EXPECT_EQ(kinds, std::vector<int32_t>{ThumbReply::kIcon});
}

}  // namespace
