// The file preview window: the page chosen by the file's kind and size, the
// texts it shows, the hexadecimal dump made on its worker, what it says of a
// file without content, and replies that come after the window has gone.
#include "dui/FileInfoPreviewDialog.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/message_loop/message_loop.h"
#include "base/strings/string_number_conversions.h"
#include "base/strings/utf_string_conversions.h"
#include "base/synchronization/waitable_event.h"
#include "base/threading/thread_reaper.h"
#include "common/byte_buffer.h"
#include "common/file_display_format.h"
#include "dui/PreviewContent.h"
#include "dui/PreviewThumbBar.h"
#include "tests/uibase/ui_test_window.h"
#include "tests/vesterly/dui/preview_test_support.h"
#include "uibase/paint_manager.h"
#include "uibase/render_engine.h"
#include "uibase/tab_layout.h"

namespace ui {
namespace {

using preview_test::BmpV5Bytes;
using preview_test::CountingBytes;
using preview_test::OffsetBytes;
using preview_test::PhotoJpegBytes;
using preview_test::PngBytes;
using uibase::test::UiDriver;

// Opens windows on records from stored_, which holds their contents, and runs the message loop by
// hand. Windows are locals of the tests and so are closed before the fixture's destructor waits
// for their threads; the destructor's body runs before any member is destroyed, so stored_ still
// exists during that wait.
class FilePreviewDialogTest : public ::testing::Test {
 protected:
  FilePreviewDialogTest() : env_(TOLVANE_SOURCE_DIR "/resource/skin") {}
  // Workers of closed windows end before the stored files go.
  ~FilePreviewDialogTest() override { base::WaitForStoppedThreads(); }

  // Opens the window (not modally) for |file|.
  std::unique_ptr<FileInfoPreviewDialog> Open(RecoverFileInfo* file) {
    // The caller owns the window. One run of the loop is enough for contents read on the UI
    // thread; contents above kMaxUiThreadBytes come from a worker, and a test has to wait for them
    // with RunUntil.
    auto dialog = std::make_unique<FileInfoPreviewDialog>(file);
    EXPECT_NE(dialog->Create(nullptr, u"FileInfoPreviewDialog",
                             uibase::WS_POPUP | uibase::WS_VISIBLE, uibase::WS_EX_TOOLWINDOW),
              nullptr);
    env_.RunUntilIdle();
    return dialog;
  }
  // Gives the index of the page on show. The tests below expect 3 for a picture, 4 for text, 2 for
  // the dump and 1 for a file such as an archive that has no preview.
  static int Tab(FileInfoPreviewDialog* d) {
    UiDriver driver(d->GetPaintManager());
    return driver.FindAs<uibase::CTabLayoutUI>(u"tabView", u"TabLayout")->GetCurSel();
  }
  static base::string16 TextOf(FileInfoPreviewDialog* d, const char16_t* name) {
    return d->GetPaintManager()->FindControl(name)->GetText();
  }
  // Runs the loop until |done| or a deadline generous for a loaded machine;
  // the caller checks the state it waited for.
  void RunUntil(const std::function<bool()>& done) {
    // The steady clock does not follow changes of the system time, so the deadline holds. The
    // two-millisecond sleep gives workers time to run, and the loop then delivers what they
    // posted. Running out of time is not reported here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      usleep(2000);
      env_.RunUntilIdle();
    }
  }

  preview_test::StoredFiles stored_;
  uibase::test::UiTestEnvironment env_;
};

// The extension is added when the name has none of its own: "photo" with jpg becomes photo.jpg,
// while "a.b.c" keeps its name although the record says zip. The size is the record's dataSize in
// its display form.
TEST_F(FilePreviewDialogTest, TheTitleNamesTheFileWithItsExtensionAndSize) {
  struct Case {
    const char16_t* name;
    const char16_t* ext;
    const char16_t* shown;
  } cases[] = {
      {u"photo.jpg", u"jpg", u"photo.jpg"},
      {u"photo", u"jpg", u"photo.jpg"},
      {u"报告", u"docx", u"报告.docx"},
      {u"a.b.c", u"zip", u"a.b.c"},
  };
  for (const Case& c : cases) {
    RecoverFileInfo file;
    file.fileName = c.name;
    file.fileExt = c.ext;
    file.dataSize = 2048;
    EXPECT_EQ(FileInfoPreviewDialog::TitleText(file),
              base::string16(u"文件预览-") + c.shown + u"（" + FormatFileSize(2048) + u"）");
  }
}

TEST_F(FilePreviewDialogTest, TextEndsAtTheFirstZeroByteAndKeepsUtf8) {
  std::vector<uint8_t> with_zero(1000, 'x');
  with_zero[4] = 0;
  EXPECT_EQ(FileInfoPreviewDialog::TextFromData(with_zero.data(), with_zero.size()), u"xxxx");
  const std::string utf8 = "中文 text";
  EXPECT_EQ(FileInfoPreviewDialog::TextFromData(reinterpret_cast<const uint8_t*>(utf8.data()),
                                                utf8.size()),
            u"中文 text");
  // 0xE9 would open a three-byte UTF-8 character, but 'b' cannot continue one, so the bytes are
  // not UTF-8 and are read as one character each; 0xE9 becomes U+00E9.
  const uint8_t latin[] = {'a', 0xE9, 'b'};
  EXPECT_EQ(FileInfoPreviewDialog::TextFromData(latin, 3), u"a\u00E9b");
  // Ten bytes over the limit, to show that the text is cut at kMaxTextBytes and not refused.
  std::vector<uint8_t> huge(FileInfoPreviewDialog::kMaxTextBytes + 10, 'y');
  EXPECT_EQ(FileInfoPreviewDialog::TextFromData(huge.data(), huge.size()).size(),
            FileInfoPreviewDialog::kMaxTextBytes);
}

// The three kinds of line end all become one LF, and a tab becomes four blanks. An incomplete
// UTF-8 character at the very end is dropped and does not turn the text into an 8-bit one. The
// literal after \x7F is split because "b" is a hexadecimal digit and would otherwise be read as
// part of the escape.
TEST_F(FilePreviewDialogTest, TextKeepsItsLinesAndShowsControlBytesAsDots) {
  struct Case {
    const char* what;
    std::string bytes;
    // The limit counts UTF-16 units. In the last case "a" takes one of the two and the next
    // character needs two more, so it is left out whole instead of being split into half a
    // surrogate pair.
    size_t max;
    base::string16 text;
  } cases[] = {
      {"LF, CR LF and CR", "a\nb\r\nc\rd", 100, u"a\nb\nc\nd"},
      {"a tab", "a\tb", 100, u"a    b"},
      {"control bytes", "a\x01\x1B\x7F" "b", 100, u"a...b"},
      {"C1 controls of a Latin text", "a\x85\xE9", 100, u"a.\u00E9"},
      {"a character cut by the end", "ab\xE4\xB8", 100, u"ab"},
      {"the limit", "abcdef", 4, u"abcd"},
      {"a pair of surrogates at the limit", "a\xF0\x9F\x98\x80", 2, u"a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PreviewText(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.max,
                          true),
              c.text)
        << c.what;
  // Thumbnails go on past a zero byte.
  const uint8_t zero[] = {'a', 0, 'b'};
  // The last argument decides what a zero byte does: true ends the text there, false shows it as a
  // dot like other control bytes. The array is needed because the table's strings are built from
  // literals and would end at the zero.
  EXPECT_EQ(PreviewText(zero, 3, 100, true), u"a");
  EXPECT_EQ(PreviewText(zero, 3, 100, false), u"a.b");
}

// These contents are small enough to be shown as soon as the window opens, so nothing waits here.
// A picture whose contents are missing gets the page for that, while one whose bytes are there but
// do not decode stays on the picture page with the broken-file image.
TEST_F(FilePreviewDialogTest, ThePageFollowsTheKindAndSizeOfTheFile) {
  std::vector<uint8_t> text(1000, 'q');
  std::vector<uint8_t> truncated_png = PngBytes(200, 120);
  // Sixty bytes keep the PNG signature but too little of the data to decode.
  truncated_png.resize(60);
  struct Case {
    const char* what;
    RecoverFileInfo* file;
    int tab;
    bool picture;
    bool broken;
    // A null text stands for the thousand q's of the text file; an empty one means that the text
    // control must hold nothing.
    const char16_t* text;
  } cases[] = {
      {"picture", stored_.Add(u"p.png", PngBytes(200, 120)), 3, true, false, u""},
      {"BMP as ImageMagick writes it", stored_.Add(u"b.bmp", BmpV5Bytes(200, 120)), 3, true, false,
       u""},
      {"picture that does not decode", stored_.Add(u"p.jpg", truncated_png), 3, false, true, u""},
      {"picture without stored contents", stored_.Add(u"p.gif", CountingBytes(500), false),
       FileInfoPreviewDialog::kTabNoContent, false, false, u""},
      {"text", stored_.Add(u"t.txt", text), 4, false, false, nullptr},
      {"text without stored contents", stored_.Add(u"t.log", text, false),
       FileInfoPreviewDialog::kTabNoContent, false, false, u""},
      {"archive", stored_.Add(u"a.zip", CountingBytes(500)), 1, false, false, u""},
      {"no extension", stored_.Add(u"noext", CountingBytes(500)), 1, false, false, u""},
  };
  for (const Case& c : cases) {
    auto d = Open(c.file);
    EXPECT_EQ(Tab(d.get()), c.tab) << c.what;
    auto* image = static_cast<PreviewThumbBar*>(
        d->GetPaintManager()->FindControl(u"imageData")->GetInterface(u"PreviewThumbBar"));
    EXPECT_EQ(image->HasPicture(), c.picture) << c.what;
    // The broken picture is recognised by the name of its background image, since no decoded
    // picture exists to look at.
    EXPECT_EQ(image->GetBkImage().find(u"Broken_file.png") != base::string16::npos, c.broken)
        << c.what;
    EXPECT_EQ(TextOf(d.get(), u"textData"),
              c.text ? base::string16(c.text) : base::string16(1000, u'q'))
        << c.what;
  }
}

// A 24-bit BMP header that claims |w| x |h| pixels, with few of them.
std::vector<uint8_t> BmpClaiming(int w, int h) {
  // The buffer stays at 1000 bytes whatever size is claimed, so a refusal can come from the header
  // alone, without the memory such a picture would take.
  std::vector<uint8_t> v(1000, 0);
  // Writes 32 bits with the lowest byte first, the byte order of BMP headers.
  auto put = [&v](size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
  };
  v[0] = 'B';
  v[1] = 'M';
  put(2, 1000);
  // The pixels start at byte 54, after the 14-byte file header and the 40-byte information header
  // whose size is stored next.
  put(10, 54);
  put(14, 40);
  put(18, static_cast<uint32_t>(w));
  put(22, static_cast<uint32_t>(h));
  // Two 16-bit fields in one write: the low half is the plane count 1 and the high half the 24
  // bits per pixel, which gives the bytes 01 00 18 00.
  put(26, 1 | 24 << 16);
  return v;
}

// Two limits are tried, one on bytes and one on pixels: 20000 x 6000 claims 120 million pixels in
// a file of 1000 bytes. Both are refused before a worker is started, and the note takes the
// picture's place.
TEST_F(FilePreviewDialogTest, LargePicturesArriveFromAWorkerAndTooLargeOnesSaySo) {
  const std::vector<uint8_t> photo = PhotoJpegBytes(4000, 3000);
  ASSERT_GT(photo.size(), static_cast<size_t>(FileInfoPreviewDialog::kMaxUiThreadBytes));
  // Stored, as its record says; too large to be read for a preview.
  RecoverFileInfo huge;
  huge.fileName = u"huge.jpg";
  huge.fileExt = u"jpg";
  // One byte over the limit, in both sizes of the record. No contents are stored for it, so the
  // refusal has to come from the record.
  huge.dataSize = huge.zipedDataSize = FileInfoPreviewDialog::kMaxPictureBytes + 1;
  huge.fileIndex = 0;
  const base::string16 none;
  struct Case {
    const char* what;
    RecoverFileInfo* file;
    bool worker;
    bool picture;
    bool broken;
    base::string16 note;
  } cases[] = {
      {"camera photo", stored_.Add(u"IMG_0001.JPG", photo), true, true, false, none},
      {"larger than the limit", &huge, false, false, false, FileInfoPreviewDialog::kTooLargeText},
      {"more pixels than allowed", stored_.Add(u"wide.bmp", BmpClaiming(20000, 6000)), false,
       false, false, FileInfoPreviewDialog::kTooLargeText},
  };
  for (const Case& c : cases) {
    auto d = Open(c.file);
    UiDriver driver(d->GetPaintManager());
    EXPECT_EQ(Tab(d.get()), 3) << c.what;
    uibase::CControlUI* note = driver.Find(u"labImageNote");
    ASSERT_NE(note, nullptr);
    // Read before any waiting, to tell a picture handed to a worker from one settled while the
    // window opened.
    EXPECT_EQ(d->image_thread_running(), c.worker) << c.what;
    // The loading text stands in the note until the worker's reply replaces it, so its change
    // marks the arrival for success and failure alike. Were the deadline to pass, the checks below
    // would fail on the loading text.
    if (c.worker)
      RunUntil([&] { return note->GetText() != FileInfoPreviewDialog::kLoadingText; });
    auto* image = driver.FindAs<PreviewThumbBar>(u"imageData", u"PreviewThumbBar");
    ASSERT_EQ(image->HasPicture(), c.picture) << c.what;
    EXPECT_EQ(image->GetBkImage().find(u"Broken_file.png") != base::string16::npos, c.broken)
        << c.what;
    EXPECT_EQ(note->GetText(), c.note) << c.what;
    EXPECT_EQ(note->IsVisible(), !c.note.empty()) << c.what;
    // Note and picture exclude each other: whichever case applies, one of the two is visible.
    EXPECT_EQ(image->IsVisible(), c.note.empty()) << c.what;
    if (c.picture) {
      // Decoded no larger than the window, its proportions kept.
      const uibase::SIZE box = d->GetPaintManager()->GetInitSize();
      const int w = cairo_image_surface_get_width(image->picture());
      const int h = cairo_image_surface_get_height(image->picture());
      // The picture lies within the window's initial size and touches it on at least one side, so
      // it was neither left at 4000 x 3000 nor shrunk further than needed. The ratio may differ
      // slightly from 4:3 because both sides are whole pixels.
      EXPECT_TRUE(w <= box.cx && h <= box.cy && (w == box.cx || h == box.cy)) << w << "x" << h;
      EXPECT_NEAR(static_cast<double>(w) / h, 4.0 / 3.0, 0.01) << c.what;
    }
  }
}

// Holds a decode in the middle with two events: the worker signals that it has entered, then waits
// for release. The window is closed in between. If closing waited for the worker, left would
// already be true at the check that follows.
TEST_F(FilePreviewDialogTest, ClosingDoesNotWaitForAPictureBeingDecoded) {
  constexpr base::TimeDelta kDeadline = base::TimeDelta::FromSeconds(20);
  // Both events are manual-reset and start unsignalled, so a signal stays in force for a wait that
  // begins later.
  base::WaitableEvent entered(true, false);
  base::WaitableEvent release(true, false);
  std::atomic<bool> left{false};
  FileInfoPreviewDialog::SetDecodeHookForTesting([&] {
    entered.Signal();
    // The wait is bounded, so a window that does wait for its worker makes the test fail after 20
    // seconds instead of hanging it.
    release.TimedWait(kDeadline);
    left = true;
  });
  // Also runs when an ASSERT leaves the test early. The worker is released first and waited for
  // next; the hook is removed last, because it refers to locals of this test that a running worker
  // may still use. Being declared after the events, this object is destroyed before them.
  struct Cleanup {
    base::WaitableEvent* release;
    ~Cleanup() {
      release->Signal();
      base::WaitForStoppedThreads();
      FileInfoPreviewDialog::SetDecodeHookForTesting(nullptr);
    }
  } cleanup{&release};

  auto d = Open(stored_.Add(u"IMG_0002.JPG", PhotoJpegBytes(4000, 3000)));
  ASSERT_TRUE(d->image_thread_running());
  // Without this wait the window might close before the decode begins, and the test would prove
  // nothing.
  ASSERT_TRUE(entered.TimedWait(kDeadline));
  uibase::DestroyWindow(d->GetHWND());
  d.reset();
  // Closed while the decode is still held.
  EXPECT_FALSE(left.load());
  release.Signal();
  base::WaitForStoppedThreads();
  // The decode does run to its end after the window has gone; closing abandons the result and does
  // not break off the work.
  EXPECT_TRUE(left.load());
  env_.RunUntilIdle();  // the late reply finds no window
}

// A hundred bytes above the UI thread's limit force the worker, yet the page receives no more than
// kMaxTextBytes of them.
TEST_F(FilePreviewDialogTest, ALargeTextArrivesFromItsWorker) {
  std::vector<uint8_t> text(FileInfoPreviewDialog::kMaxUiThreadBytes + 100, 'z');
  auto d = Open(stored_.Add(u"large.txt", text));
  EXPECT_EQ(Tab(d.get()), 4);
  RunUntil([&] { return !TextOf(d.get(), u"textData").empty(); });
  EXPECT_EQ(TextOf(d.get(), u"textData").size(), FileInfoPreviewDialog::kMaxTextBytes);
  // The thread counts as running even after its text has been delivered; it is kept until the
  // window goes.
  EXPECT_TRUE(d->text_thread_running());
  d.reset();  // stops and joins the worker
}

// The note counts the bytes shown, not characters, and appears when text was left out. Since whole
// characters are shown, the count can fall below 16384: three-byte characters fill 5461 * 3 =
// 16383 bytes, while one ASCII byte in front makes them end at 16384 exactly.
TEST_F(FilePreviewDialogTest, ACutTextSaysHowMuchItShows) {
  constexpr size_t kBytes = FileInfoPreviewDialog::kMaxTextBytes;
  // Cuts to the exact size even inside a character, so the result may end in an incomplete one.
  auto repeat = [](std::string_view piece, size_t size) {
    std::string out;
    while (out.size() < size) out.append(piece);
    out.resize(size);
    return out;
  };
  // 44 KB of Chinese lines, cut where the last whole character within the
  // first 16 KiB ends.
  std::string lines;
  for (int i = 0; lines.size() < 44 * 1024; ++i)
    lines += "第" + std::to_string(i) + "行：中文文本预览测试，截断与说明一致。\n";
  // Bytes of the form 10xxxxxx continue a UTF-8 character. Going back while the byte at the cut is
  // one of these stops at the first byte of the character that crosses the limit, so everything
  // before lines_cut is whole. If the cut already falls between characters it stays where it is.
  size_t lines_cut = kBytes;
  while ((static_cast<uint8_t>(lines[lines_cut]) & 0xC0) == 0x80) --lines_cut;
  // The file is long, but its text ends at the zero: ten bytes are the whole text, and so no note
  // is expected.
  std::string zero_early(100000, 'q');
  zero_early[10] = 0;
  struct Case {
    const char* what;
    std::string bytes;
    size_t textBytes;     // the bytes the page shows
    base::string16 note;  // empty: the whole text, no note
    // Needed where bytes and characters differ in a way that plain UTF-8 conversion does not give.
    // 16384 tabs become 65536 blanks, which also shows that the limit applies to the bytes read
    // and not to the characters shown.
    size_t chars = 0;     // 0: the text is the UTF-8 of the bytes shown
  } cases[] = {
      {"short text", std::string(1000, 'q'), 1000, u""},
      {"exactly the bytes shown", std::string(kBytes, 'q'), kBytes, u""},
      {"longer", std::string(100000, 'q'), kBytes, u"仅显示前 16384 字节"},
      {"Chinese, a character across the cut", repeat("中", 45000), kBytes - 1,
       u"仅显示前 16383 字节"},
      {"Chinese, a character ending at the cut", "a" + repeat("中", 45000), kBytes,
       u"仅显示前 16384 字节"},
      {"44 KB of Chinese lines", lines, lines_cut,
       u"仅显示前 " + base::NumberToString16(static_cast<unsigned long>(lines_cut)) + u" 字节"},
      {"ASCII, then a Chinese character across the cut",
       std::string(kBytes - 1, 'q') + repeat("中", 3000), kBytes - 1, u"仅显示前 16383 字节"},
      {"four-byte characters, one across the cut", "ab" + repeat("\xF0\x9F\x98\x80", 100000),
       kBytes - 2, u"仅显示前 16382 字节"},
      {"a short text ending in a cut character", "abc\xE4\xB8", 3, u"仅显示前 3 字节"},
      {"ending at a zero byte", zero_early, 10, u""},
      {"8-bit text, one character a byte", std::string(100000, '\xE9'), kBytes,
       u"仅显示前 16384 字节", kBytes},
      {"tabs shown as four blanks each", std::string(100000, '\t'), kBytes,
       u"仅显示前 16384 字节", 4 * kBytes},
      {"whole tabs", std::string(1000, '\t'), 1000, u"", 4000},
      {"read on a worker", std::string(FileInfoPreviewDialog::kMaxUiThreadBytes + 100, 'z'),
       kBytes, u"仅显示前 16384 字节"},
  };
  for (const Case& c : cases) {
    auto d = Open(stored_.Add(u"cut.txt", std::vector<uint8_t>(c.bytes.begin(), c.bytes.end())));
    // Needed for the case read on a worker; for the others the text is already there and the loop
    // ends at once.
    RunUntil([&] { return !TextOf(d.get(), u"textData").empty(); });
    const base::string16 text = TextOf(d.get(), u"textData");
    if (c.chars) {
      EXPECT_EQ(text.size(), c.chars) << c.what;
    } else {
      const base::string16 shown =
          base::UTF8ToUTF16(std::string_view(c.bytes).substr(0, c.textBytes));
      EXPECT_EQ(text.size(), shown.size()) << c.what;
      // Compared as a plain truth value, because a failing EXPECT_EQ would print both texts in
      // full.
      EXPECT_TRUE(text == shown) << c.what;  // (too long to print)
    }
    uibase::CControlUI* note = UiDriver(d->GetPaintManager()).Find(u"labTextNote");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->IsVisible(), !c.note.empty()) << c.what;
    EXPECT_EQ(note->GetText(), c.note) << c.what;
  }
}

// Forty bytes make rows of 16, 16 and 8, so three lines of offsets. The larger file stops after
// one page of kHexPageBytes, whatever its own length.
TEST_F(FilePreviewDialogTest, TheDumpIsMadeOnItsWorkerAndBounded) {
  struct Case {
    const char* what;
    RecoverFileInfo* file;
    size_t offset_lines;
    base::string16 first_hex_row;
  } cases[] = {
      {"small", stored_.Add(u"s.bin", CountingBytes(40)), 3,
       u" 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F   "},
      {"larger than a page", stored_.Add(u"l.bin", CountingBytes(100000)),
       FileInfoPreviewDialog::kHexPageBytes / 16,
       u" 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F   "},
  };
  for (const Case& c : cases) {
    auto d = Open(c.file);
    UiDriver driver(d->GetPaintManager());
    ASSERT_TRUE(driver.Click(u"viewBinary")) << c.what;
    EXPECT_EQ(Tab(d.get()), 2);
    // layoutCentent appears when the worker's texts are in place; until then layoutInit stands in
    // for it, and the next check expects it to be gone.
    RunUntil([&] { return driver.Find(u"layoutCentent")->IsVisible(); });
    EXPECT_FALSE(driver.Find(u"layoutInit")->IsVisible()) << c.what;
    EXPECT_TRUE(driver.Find(u"optAnsi")->IsEnabled()) << c.what;
    const base::string16 offsets = TextOf(d.get(), u"offset");
    size_t lines = 0;
    // Counting line feeds gives the number of rows because the last row ends with one too, even
    // when it is short.
    for (char16_t ch : offsets) lines += ch == u'\n';
    EXPECT_EQ(lines, c.offset_lines) << c.what;
    const base::string16 hex = TextOf(d.get(), u"binary");
    EXPECT_EQ(hex.substr(0, hex.find_first_of(u"\r\n")), c.first_hex_row) << c.what;
  }
}

TEST_F(FilePreviewDialogTest, TheDumpMovesPageByPage) {
  constexpr uint32_t kPage = FileInfoPreviewDialog::kHexPageBytes;
  // Three pages, the last one short; the stored contents end inside the third.
  RecoverFileInfo* file = stored_.Add(u"p.bin", OffsetBytes(2 * kPage + 1000));
  // Shares the stored contents of the first record but claims four pages, which sets up the
  // disagreement of sizes tested at the end.
  RecoverFileInfo short_file = *file;
  short_file.dataSize = 4 * kPage;  // says more than was stored
  auto d = Open(file);
  UiDriver driver(d->GetPaintManager());
  // Waits for the page and then checks everything that depends on its number. With three pages,
  // numbered from 0, the way back is closed on page 0 and the way on is closed on page 2.
  auto shown = [&](uint64_t page) {
    RunUntil([&] { return driver.Find(u"layoutCentent")->IsVisible(); });
    EXPECT_EQ(d->hex_page(), page);
    EXPECT_EQ(TextOf(d.get(), u"labHexPage"), FileInfoPreviewDialog::HexPageText(page, 3));
    EXPECT_EQ(driver.Find(u"btnPrevPage")->IsEnabled(), page > 0);
    EXPECT_EQ(driver.Find(u"btnNextPage")->IsEnabled(), page < 2);
  };
  struct Step {
    const char16_t* button;
    uint64_t page;
    const char16_t* first_offset;
    size_t rows;
    // The file holds its own offsets, four bytes each with the highest first, so the page starting
    // at 0x4000 begins with 00 00 40 00 and 00 00 40 04. A page read from the wrong place would
    // show other bytes.
    const char16_t* first_bytes;  // the page's own bytes: their offsets
  } steps[] = {
      {u"viewBinary", 0, u"00000000", kPage / 16, u" 00 00 00 00 00 00 00 04"},
      {u"btnNextPage", 1, u"00004000", kPage / 16, u" 00 00 40 00 00 00 40 04"},
      {u"btnNextPage", 2, u"00008000", (1000 + 15) / 16, u" 00 00 80 00 00 00 80 04"},
      // disabled at the last page
      {u"btnNextPage", 2, u"00008000", (1000 + 15) / 16, u" 00 00 80 00 00 00 80 04"},
      {u"btnPrevPage", 1, u"00004000", kPage / 16, u" 00 00 40 00 00 00 40 04"},
      {u"viewBinary", 0, u"00000000", kPage / 16, u" 00 00 00 00 00 00 00 04"},  // starts over
  };
  for (const Step& s : steps) {
    // The result is not checked, because one of the steps presses a disabled button on purpose and
    // expects the page to stay the same.
    driver.Click(s.button);
    shown(s.page);
    const base::string16 offsets = TextOf(d.get(), u"offset");
    EXPECT_EQ(offsets.substr(0, 8), s.first_offset);
    // The last page has 1000 bytes: 62 full rows and one of 8 bytes, which the rounding up in
    // (1000 + 15) / 16 counts as 63.
    EXPECT_EQ(static_cast<size_t>(std::count(offsets.begin(), offsets.end(), u'\n')), s.rows);
    // A byte takes three characters, a blank and two digits, so 24 characters cover eight bytes.
    EXPECT_EQ(TextOf(d.get(), u"binary").substr(0, 24), s.first_bytes);
  }
  // A full row of the text column is 19 characters long, and the last row has 8 characters for its
  // bytes and 2 more: 62 * 19 + 10 = 1188.
  EXPECT_EQ(FileInfoPreviewDialog::MakeHexTexts(file, 2).text.size(), (1000 / 16) * 19 + 8 + 2);

  // A record that says more than was stored has no page of bytes, only why.
  EXPECT_EQ(FileInfoPreviewDialog::HexPageCount(&short_file), 4u);
  // Page 0 lies well within the stored bytes and page 3 beyond them, yet both fail in the same
  // way: the sizes are compared for the whole record, not for the page asked for.
  for (uint64_t page : {0, 3}) {
    FileInfoPreviewDialog::HexTexts past = FileInfoPreviewDialog::MakeHexTexts(&short_file, page);
    EXPECT_EQ(past.error, ContentError::kSizesDisagree);
    EXPECT_TRUE(past.offsets.empty() && past.hex.empty() && past.text.empty());
  }
}

TEST_F(FilePreviewDialogTest, PressingTwiceLeavesOneWorkerAndLateRepliesAreDropped) {
  RecoverFileInfo* file = stored_.Add(u"x.bin", CountingBytes(64));
  auto d = Open(file);
  UiDriver driver(d->GetPaintManager());
  driver.Click(u"viewBinary");
  // Pressed again while the first dump may still be under way; the page must still arrive.
  driver.Click(u"viewBinary");
  EXPECT_TRUE(d->hex_thread_running());
  RunUntil([&] { return driver.Find(u"layoutCentent")->IsVisible(); });
  EXPECT_TRUE(driver.Find(u"layoutCentent")->IsVisible());

  // The window goes while its dump is on the way: nothing touches it later.
  auto gone = Open(file);
  UiDriver(gone->GetPaintManager()).Click(u"viewBinary");
  uibase::DestroyWindow(gone->GetHWND());
  // Destroying the window already stops the worker, while the dialog object itself still exists.
  EXPECT_FALSE(gone->hex_thread_running());
  gone.reset();
  // Gives a reply already on its way time to be posted, so that the loop below would deliver it to
  // the closed window if anything still led there.
  usleep(20000);
  env_.RunUntilIdle();
}

// Files without content, as an import whose data file was cut short and a
// scan whose cache disk filled leave them, and files whose place holds
// another record's content: every view says that the content is not
// available and why, and shows no bytes.
TEST_F(FilePreviewDialogTest, AFileWithoutContentSaysSoAndWhyInEveryView) {
  // Large enough for the worker, so that a failure found there is tested as well as one found on
  // the UI thread.
  constexpr size_t kLarge = FileInfoPreviewDialog::kMaxUiThreadBytes + 100;
  struct Case {
    const char* what;
    RecoverFileInfo* file;
    // The reason the window must give. It can differ from what the record holds: a record with
    // kNone and no stored contents is reported as kNotStored.
    ContentError why;
  } cases[] = {
      {"picture of a cut import",
       stored_.AddWithoutContent(u"cut.png", 5000, ContentError::kNotInDataFile),
       ContentError::kNotInDataFile},
      {"photo kept out by a full cache disk",
       stored_.AddWithoutContent(u"IMG_9.JPG", 3000000, ContentError::kNone),
       ContentError::kNotStored},
      {"text of another scan's import",
       stored_.AddWithoutContent(u"a.txt", 1000, ContentError::kOtherScan),
       ContentError::kOtherScan},
      {"large text",
       stored_.AddWithoutContent(u"big.log", kLarge, ContentError::kNone),
       ContentError::kNotStored},
      {"archive",
       stored_.AddWithoutContent(u"a.zip", 500, ContentError::kNotInDataFile),
       ContentError::kNotInDataFile},
      {"picture whose place holds another's",
       stored_.AddMisplaced(u"p.png", PngBytes(200, 120)),
       ContentError::kOtherRecord},
      {"large picture read on its worker",
       stored_.AddMisplaced(u"wide.bmp", BmpV5Bytes(1000, 600)),
       ContentError::kOtherRecord},
      {"text whose place holds another's",
       stored_.AddMisplaced(u"t.txt", std::vector<uint8_t>(1000, 'q')),
       ContentError::kOtherRecord},
      {"large text read on its worker",
       stored_.AddMisplaced(u"l.txt", std::vector<uint8_t>(kLarge, 'z')),
       ContentError::kOtherRecord},
  };
  for (const Case& c : cases) {
    auto d = Open(c.file);
    UiDriver driver(d->GetPaintManager());
    // A missing content is known from the record when the window opens, but a misplaced one is
    // found out by reading it, which for the large files happens later on the worker.
    RunUntil([&] { return Tab(d.get()) == FileInfoPreviewDialog::kTabNoContent; });
    EXPECT_EQ(Tab(d.get()), FileInfoPreviewDialog::kTabNoContent) << c.what;
    EXPECT_EQ(TextOf(d.get(), u"labNoContent"), kNoContentTitle) << c.what;
    EXPECT_EQ(TextOf(d.get(), u"labNoContentReason"),
              base::string16(u"原因：") + ContentErrorText(c.why))
        << c.what;
    // Nothing in place of the content, and no dump to ask for.
    EXPECT_EQ(TextOf(d.get(), u"textData"), u"") << c.what;
    auto* image = driver.FindAs<PreviewThumbBar>(u"imageData", u"PreviewThumbBar");
    EXPECT_FALSE(image->HasPicture()) << c.what;
    EXPECT_EQ(image->GetBkImage(), u"") << c.what;
    // The dump is closed off too, since it would have to read the same content.
    EXPECT_FALSE(driver.Find(u"viewBinary")->IsEnabled()) << c.what;
    // Nor a page of the dump.
    const FileInfoPreviewDialog::HexTexts hex = FileInfoPreviewDialog::MakeHexTexts(c.file);
    // Called directly, past the disabled button, to show that making a dump refuses on its own and
    // gives the same reason.
    EXPECT_EQ(hex.error, c.why) << c.what;
    EXPECT_TRUE(hex.offsets.empty() && hex.hex.empty() && hex.text.empty()) << c.what;
  }

  // A file that has no preview: its dump says why.
  auto d = Open(stored_.AddMisplaced(u"data.bin", CountingBytes(40000)));
  UiDriver driver(d->GetPaintManager());
  // No preview is tried for this kind of file, so opening it reads nothing and the fault is not
  // known yet. The dump button is therefore still enabled, and pressing it leads to the page with
  // the reason.
  EXPECT_EQ(Tab(d.get()), FileInfoPreviewDialog::kTabNotSupported);
  ASSERT_TRUE(driver.Click(u"viewBinary"));
  RunUntil([&] { return Tab(d.get()) == FileInfoPreviewDialog::kTabNoContent; });
  EXPECT_EQ(Tab(d.get()), FileInfoPreviewDialog::kTabNoContent);
  EXPECT_EQ(TextOf(d.get(), u"labNoContentReason"),
            base::string16(u"原因：") + ContentErrorText(ContentError::kOtherRecord));
  for (const char16_t* name : {u"offset", u"binary", u"txtData"})
    EXPECT_EQ(TextOf(d.get(), name), u"") << base::UTF16ToUTF8(name);

  // An empty file has no bytes to dump, and no reason to give.
  const FileInfoPreviewDialog::HexTexts empty =
      FileInfoPreviewDialog::MakeHexTexts(stored_.Add(u"empty.bin", {}));
  // No texts and no error together mean an empty file; the error is what tells it from a file
  // whose content is missing.
  EXPECT_EQ(empty.error, ContentError::kNone);
  EXPECT_TRUE(empty.offsets.empty() && empty.hex.empty() && empty.text.empty());
}

// Bytes that fail their keyed check are never shown: a read of the whole
// content shows none of them and says why.
TEST_F(FilePreviewDialogTest, StoredBytesThatWereAlteredAreNotShown) {
  for (RecoverFileInfo* file : {stored_.AddAltered(u"photo.png", PngBytes(200, 120)),
                                stored_.AddAltered(u"note.txt", std::vector<uint8_t>(900, 'n'))}) {
    const std::string what = base::UTF16ToUTF8(file->fileName);
    ByteBuffer bytes;
    ContentError why = ContentError::kNone;
    // Asks for the whole content. On failure the buffer must be left empty, so that a caller that
    // ignores the result still has no altered bytes to show.
    EXPECT_FALSE(ReadPreviewContent(file, file->dataSize, &bytes, &why)) << what;
    EXPECT_EQ(why, ContentError::kAltered) << what;
    EXPECT_EQ(bytes.Size(), 0u) << what;
    auto d = Open(file);
    // The page with the reason replaces both the picture page and the text page, and the text
    // control stays empty.
    RunUntil([&] { return Tab(d.get()) == FileInfoPreviewDialog::kTabNoContent; });
    EXPECT_EQ(Tab(d.get()), FileInfoPreviewDialog::kTabNoContent) << what;
    EXPECT_EQ(TextOf(d.get(), u"labNoContentReason"),
              base::string16(u"原因：") + ContentErrorText(ContentError::kAltered))
        << what;
    EXPECT_EQ(TextOf(d.get(), u"textData"), u"") << what;
  }
}

// Every reason fits on the page's line.
TEST_F(FilePreviewDialogTest, EveryReasonFitsItsLine) {
  // A file without stored contents brings up the page that holds these labels, so their widths can
  // be measured against.
  auto d = Open(stored_.Add(u"cut.png", CountingBytes(500), false));
  uibase::CControlUI* title = UiDriver(d->GetPaintManager()).Find(u"labNoContent");
  uibase::CControlUI* reason = UiDriver(d->GetPaintManager()).Find(u"labNoContentReason");
  ASSERT_TRUE(title && reason);
  // Measures on one line in the label's own font, because the text must fit without wrapping.
  auto width = [&](uibase::CControlUI* label, const base::string16& text) {
    return uibase::CRenderEngine::GetTextSize(d->GetPaintManager(), text, label->GetFont(),
                                              uibase::DT_SINGLELINE)
        .cx;
  };
  EXPECT_LE(width(title, kNoContentTitle), title->GetWidth());
  // Walks the reasons by their numeric value, so it relies on kNotStored being the first and
  // kNotWritten the last. A reason added outside that range would not be measured.
  for (int e = static_cast<int>(ContentError::kNotStored);
       e <= static_cast<int>(ContentError::kNotWritten); ++e) {
    const base::string16 text =
        FileInfoPreviewDialog::NoContentReasonText(static_cast<ContentError>(e));
    EXPECT_LE(width(reason, text), reason->GetWidth()) << base::UTF16ToUTF8(text);
  }
}

// Saves one picture for each main state of the window and checks little beyond the state having
// been reached before the picture is taken.
TEST_F(FilePreviewDialogTest, Shots) {
  auto picture = Open(stored_.Add(u"海边日落.png", PngBytes(640, 400)));
  EXPECT_TRUE(UiDriver(picture->GetPaintManager())
                  .SavePng(preview_test::ShotPath("preview_picture.png")));
  // Three pages, so that the middle one is shown with both page buttons enabled.
  auto hex = Open(stored_.Add(u"notes.bin", CountingBytes(3 * FileInfoPreviewDialog::kHexPageBytes)));
  UiDriver driver(hex->GetPaintManager());
  driver.Click(u"viewBinary");
  RunUntil([&] { return driver.Find(u"layoutCentent")->IsVisible(); });
  driver.Click(u"btnNextPage");
  RunUntil([&] { return driver.Find(u"layoutCentent")->IsVisible(); });
  EXPECT_TRUE(driver.SavePng(preview_test::ShotPath("preview_hex.png")));
  std::string text =
      "Tolvane 文本预览\r\n第二行: the quick brown fox jumps over the lazy dog.\r\n\r\n"
      "\tindented by a tab\x01 and a control byte\r\nlast line";
  auto txt = Open(stored_.Add(u"说明.txt", std::vector<uint8_t>(text.begin(), text.end())));
  UiDriver textDriver(txt->GetPaintManager());
  EXPECT_TRUE(textDriver.SavePng(preview_test::ShotPath("preview_text.png")));
  // The text page shows the file's first line.
  EXPECT_NE(textDriver.Find(u"textData")->GetText().find(u"Tolvane 文本预览"),
            base::string16::npos);
  auto photo = Open(stored_.Add(u"IMG_2048.JPG", PhotoJpegBytes(4000, 3000)));
  UiDriver photo_driver(photo->GetPaintManager());
  auto* image = photo_driver.FindAs<PreviewThumbBar>(u"imageData", u"PreviewThumbBar");
  // The photo is decoded on a worker; a picture saved earlier would show the loading note.
  RunUntil([&] { return image->HasPicture(); });
  EXPECT_TRUE(image->HasPicture());
  EXPECT_TRUE(photo_driver.SavePng(preview_test::ShotPath("preview_photo.png")));
  RecoverFileInfo huge;
  huge.fileName = u"全景拼接.tif";
  huge.fileExt = u"tif";
  // Above the limit on picture bytes by the record alone, so the note appears without any stored
  // contents and without waiting.
  huge.dataSize = huge.zipedDataSize = 200 * 1024 * 1024;
  huge.fileIndex = 0;
  auto too_large = Open(&huge);
  EXPECT_TRUE(UiDriver(too_large->GetPaintManager()).Find(u"labImageNote")->IsVisible());
  EXPECT_TRUE(UiDriver(too_large->GetPaintManager())
                  .SavePng(preview_test::ShotPath("preview_too_large.png")));
  std::string line = "第一行 The quick brown fox jumps over the lazy dog.\r\n";
  std::string long_text;
  while (long_text.size() < 100000) long_text += line;
  auto cut = Open(stored_.Add(u"日志.txt", std::vector<uint8_t>(long_text.begin(), long_text.end())));
  EXPECT_TRUE(UiDriver(cut->GetPaintManager()).Find(u"labTextNote")->IsVisible());
  EXPECT_TRUE(UiDriver(cut->GetPaintManager()).SavePng(preview_test::ShotPath("preview_text_cut.png")));
  // A photo that an import whose data file was cut short left without content.
  RecoverFileInfo* lost = stored_.Add(u"海边日落_2.jpg", CountingBytes(3000000), false);
  // Set before the window opens, because the reason is taken from the record at that point.
  lost->contentError = ContentError::kNotInDataFile;
  auto no_content = Open(lost);
  EXPECT_EQ(Tab(no_content.get()), FileInfoPreviewDialog::kTabNoContent);
  EXPECT_TRUE(UiDriver(no_content->GetPaintManager())
                  .SavePng(preview_test::ShotPath("preview_no_content.png")));
}

}  // namespace
}  // namespace ui
