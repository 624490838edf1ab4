// Thumbnails and previews of the files found by a real quick scan of a small
// NTFS image: what they show comes from the scan cache and matches the
// deleted files byte for byte.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "base/message_loop/message_loop.h"
#include "base/run_loop.h"
#include "base/strings/utf_string_conversions.h"
#include "common/byte_block.h"
#include "controller/RecoverController.h"
#include "dui/FileInfoPreviewDialog.h"
#include "dui/PreviewContent.h"
#include "dui/ScanParams.h"
#include "dui/ThumbLoadThreadDelegate.h"
#include "model/PartitionerManager.h"
#include "model/ScanResultStore.h"
#include "tests/support/run_program.h"
#include "tests/vesterly/controller/controller_test_util.h"
#include "tests/vesterly/dui/preview_test_support.h"
#include "tests/vesterly/model/ntfs_test_support.h"

namespace {

// Runs a quick scan over a generated NTFS image and compares the results with the original files
// kept beside it. The image is installed as volume D, and the controller reports the scan's events
// to a window that collects the records and ends the run loop. The records then go one by one
// through the thumbnail loader and the hex dump, whose output is checked against the original with
// the same relative path. The simulated machine is process-wide state, so the test resets it at
// the end.
ThumbTask TaskFor(RecoverFileInfo* file) {
  ThumbTask task;
  task.file = file;
  return task;
}

// Keeps plain pointers to records that the scan result store owns, so files is valid only until
// the store is cleared. run must be set before the scan starts, since both endings use it; a
// stopped scan quits the loop too, so the test does not wait forever.
class CollectingWindow : public ui::VesterlyBaseWindow {
 public:
  const char16_t* GetWindowClassName() const override { return u"CollectingWindow"; }
  base::string16 GetSkinFile() override { return base::string16(); }
  void OnFileFound(PartitionerInfo*, RecoverFileInfo* file) override { files.push_back(file); }
  void OnScanFinished() override { run->Quit(); }
  void OnScanStopped() override { run->Quit(); }
  base::RunLoop* run = nullptr;
  std::vector<RecoverFileInfo*> files;
};

TEST(PreviewNtfsScanTest, ThumbnailsAndDumpsOfFoundFilesShowTheirOwnBytes) {
  base::ScopedTempDir image;
  ASSERT_TRUE(image.CreateUniqueTempDir());
  const int made = test_support::RunProgram(
      {"bash", TOLVANE_SOURCE_DIR "/tests/fixtures/make_ntfs_image.sh", image.GetPath().value()},
      nullptr);
  // Exit status 77 means the tools are absent and skips the test; any other nonzero status is a
  // failure.
  if (made == 77) GTEST_SKIP() << "FUSE, mkfs.ntfs or ntfs-3g is not available here";
  ASSERT_EQ(made, 0);

  preview_test::StoredFiles stored;  // cipher, cache and extension table
  base::MessageLoop loop(base::MessageLoop::Type::UI);
  controller_test::RecordingSleeper sleeper;
  base::ScopedSleeperOverride sleeperOverride(&sleeper);
  base::ScopedTempDir work;
  ASSERT_TRUE(work.CreateUniqueTempDir());
  const base::FilePath ntfs = image.GetPath().Append(std::string_view("ntfs.img"));
  int64_t size = 0;
  ASSERT_TRUE(base::GetFileSize(ntfs, &size));
  ASSERT_TRUE(UseImageAsVolumeD(work.GetPath(), ntfs, static_cast<uint64_t>(size)));
  {
    // The store owns the found records; they go with the test.
    struct ClearStore {
      // Declared first in this block, so it runs last, after the window and the controller are
      // gone, and also when an ASSERT leaves early.
      ~ClearStore() { ScanResultStore::GetInstance()->Clear(); }
    } clearStore;
    // StartScan gets the address of this object, so it is declared before the controller and
    // outlives it.
    PartitionerInfo volume;
    volume.SetName(u"D:");
    volume.SetRootPath(u"D:\\");
    volume.SetFileSystemType(kFileSystemNtfs);
    RecoverController controller;
    controller.InitEngine();
    controller.SetUiTaskRunner(loop.task_runner());
    CollectingWindow window;
    base::RunLoop run;
    window.run = &run;
    // Must come before StartScan, because the observer is what ends run.Run().
    controller.SetScanObserver(&window);
    ScanParams params;
    params.mode = 0;
    params.fileType = 0;
    params.scope = 0;
    ASSERT_TRUE(controller.StartScan({&volume}, &params));
    run.Run();

    std::map<std::string, int32_t> kinds;
    for (RecoverFileInfo* file : window.files) {
      // Turns a record's path into the key of its original: D:\docs\many.bin becomes
      // D:/docs/many.bin, and substr(3) drops the drive prefix to leave docs/many.bin.
      std::string path = base::UTF16ToUTF8(file->fileFullPath + file->fileName);
      for (char& c : path)
        if (c == '\\') c = '/';
      SCOPED_TRACE(path);
      std::vector<uint8_t> original;
      if (!base::ReadFileToBytes(
              image.GetPath().Append(std::string_view("originals")).Append(path.substr(3)),
              &original))
        continue;  // not one of the deleted files
      ThumbReply thumb = ThumbLoadThreadDelegate::Execute(TaskFor(file));
      kinds[path.substr(3)] = thumb.kind;
      if (thumb.kind == ThumbReply::kText) {
        EXPECT_EQ(thumb.text, PreviewText(original.data(), original.size(), 260, false));
      }

      ui::FileInfoPreviewDialog::HexTexts dump = ui::FileInfoPreviewDialog::MakeHexTexts(file);
      base::string16 offsets, hex, text;
      // The dump covers one page at most, so the original is cut to the same length. The minimum
      // is taken in size_t before narrowing; otherwise a size of 4 GiB + 10 would wrap to 10.
      ByteBlock(original.data(),
                static_cast<uint32_t>(std::min<size_t>(original.size(),
                                                       ui::FileInfoPreviewDialog::kHexPageBytes)),
                false)
          .FormatHexDump(&offsets, &hex, &text);
      if (original.empty()) {
        EXPECT_TRUE(dump.offsets.empty() && dump.hex.empty());  // no bytes, and no reason
        EXPECT_EQ(dump.error, ContentError::kNone);
      } else {
        EXPECT_EQ(dump.offsets, offsets);
        EXPECT_EQ(dump.hex, hex);
      }
    }
    // The loop skips records without an original and would pass on an empty scan; these lookups by
    // name prevent that.
    EXPECT_EQ(kinds["tiny.txt"], ThumbReply::kText);
    EXPECT_EQ(kinds["empty.txt"], ThumbReply::kUnsupported);
    EXPECT_EQ(kinds["docs/many.bin"], ThumbReply::kIcon);
    EXPECT_EQ(kinds["d1/d2/d3/nested.txt"], ThumbReply::kText);
    ThumbReply tiny;
    for (RecoverFileInfo* file : window.files)
      if (file->fileName == u"tiny.txt")
        tiny = ThumbLoadThreadDelegate::Execute(TaskFor(file));
    // The loop builds its expected text with PreviewText, so this literal checks the content
    // independently of that function.
    EXPECT_EQ(tiny.text, u"small resident text");
  }
  // The variable goes first, so that the reload no longer finds this test's machine and later
  // tests do not see volume D.
  unsetenv(plat::kMachineEnvironmentVariable);
  plat::ReloadMachineForTesting();
}

}  // namespace
