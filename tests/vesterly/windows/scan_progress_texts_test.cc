// The scanning page's progress texts over whole scans, paced on the test
// clock: the percent rises to 100% and reads 100% only at the end, and while
// a reader is stuck the time left follows the falling rate every second.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scan_progress_recorder.h"
#include "tests/support/run_program.h"

namespace windows_test {
namespace {

namespace fs = std::filesystem;

// Stuck for five seconds after the first report, a few percent in.
ProgressPace StallAfterTheFirstReport() {
  ProgressPace pace;
  pace.stallAtReading = 3;
  pace.stallMs = 5000;
  return pace;
}

// A machine in |work| of one disk, |image|, whole as volume D:.
void WriteMachine(const std::string& work, const std::string& image) {
  std::ofstream machine(work + "/machine.ini");
  machine << "[machine]\n[drive 0]\nimage = " << image << "\nmodel = Test Disk\n"
          << "[volume D]\nextent = 0 0 " << fs::file_size(image) << "\n";
}

// The NTFS image of make_ntfs_image.sh in the shape given.
class NtfsScanProgressTest : public ScanProgressRecordTest,
                             public testing::WithParamInterface<const char*> {
 protected:
  NtfsScanProgressTest() {
    ntfs_ = true;
    ntfsShape_ = GetParam();
  }
};

TEST_P(NtfsScanProgressTest, RisesToOneHundredAndTheTimeLeftFollowsTheRate) {
  ProgressPace pace = StallAfterTheFirstReport();
  // About a report a record: thousands of them.
  pace.msPerReport = 100;
  const std::vector<ShownProgress> shown = RecordScan(false, pace);
  ExpectSteadyToOneHundredAtTheEnd(shown);
  ExpectTimeLeftFollowsTheRate(shown, pace);
}

// The mix of files; a folder of 2,400 files (an MFT of thousands of records);
// one deleted file of 8 MiB.
INSTANTIATE_TEST_SUITE_P(Shapes, NtfsScanProgressTest, testing::Values("", "folder", "8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           const std::string shape = info.param;
                           return shape.empty() ? std::string("MixOfFiles")
                                  : shape == "folder" ? std::string("FolderOfThousands")
                                                      : "OneFileOf" + shape + "MiB";
                         });

// The image of make_fat_image.sh of the type given: live and deleted
// folders, folders whose last cluster is partly filled, deleted folders over
// many clusters, and a deleted folder as the root's last entry.
class FatScanProgressTest : public ScanProgressRecordTest,
                            public testing::WithParamInterface<const char*> {
 protected:
  void MakeMachine() override {
    const std::string made = work_ + "/fat";
    const int status = test_support::RunProgram(
        {"bash", TOLVANE_SOURCE_DIR "/tests/fixtures/make_fat_image.sh", made, GetParam()},
        nullptr);
    if (status == 77)
      GTEST_SKIP() << "the tools for the " << GetParam() << " image are not available here";
    ASSERT_EQ(status, 0);
    // The root's share is split over at least its entries, one to each
    // top-level folder: no step goes past one folder's share (and a point
    // of rounding).
    std::ifstream dirs(made + "/dirs.txt");
    int topLevel = 0;
    for (std::string dir; std::getline(dirs, dir);)
      topLevel += dir.find('/') == std::string::npos;
    ASSERT_GT(topLevel, 2);
    maxStep_ = 100 / topLevel + 1;
    const std::string image = made + "/fat.img";
    WriteMachine(work_, image);
  }

  int maxStep_ = 100;
};

TEST_P(FatScanProgressTest, RisesSteadilyToOneHundredAtTheEnd) {
  const std::vector<ShownProgress> shown = RecordScan(false, ProgressPace());
  ExpectSteadyToOneHundredAtTheEnd(shown, maxStep_);
}

INSTANTIATE_TEST_SUITE_P(Types, FatScanProgressTest, testing::Values("16", "32", "exfat"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           const std::string type = info.param;
                           return type == "exfat" ? std::string("Exfat") : "Fat" + type;
                         });

// Volume D: for the deep scan, of several shapes made from the files of
// make_deep_image.sh.
enum class DeepShape {
  kFormattedVolume,  // 16 MiB: the files left on a volume formatted again
  kOddSizedTail,     // a block and a half and a sector: a PNG at its end
  kUnderOneBlock,    // 64 KiB with a PNG in it
};

class DeepScanProgressTest : public ScanProgressRecordTest,
                             public testing::WithParamInterface<DeepShape> {
 protected:
  void MakeMachine() override {
    const std::string made = work_ + "/deep";
    const int status = test_support::RunProgram(
        {"bash", TOLVANE_SOURCE_DIR "/tests/fixtures/make_deep_image.sh", made}, nullptr);
    if (status == 77)
      GTEST_SKIP() << "the tools for the deep-scan image are not available here";
    ASSERT_EQ(status, 0);
    std::string image = made + "/deep.img";
    if (GetParam() != DeepShape::kFormattedVolume) {
      // The formatted volume's boot sector, then zeros, then the PNG.
      std::ifstream volume(image, std::ios::binary);
      std::string boot(512, '\0');
      volume.read(&boot[0], 512);
      std::ifstream png(made + "/originals/sample.png", std::ios::binary);
      const std::string picture((std::istreambuf_iterator<char>(png)),
                                std::istreambuf_iterator<char>());
      ASSERT_FALSE(picture.empty());
      const size_t at = GetParam() == DeepShape::kOddSizedTail ? (3u << 19) + 512 : 8192;
      const size_t size = GetParam() == DeepShape::kOddSizedTail
                              ? (at + picture.size() + 511) / 512 * 512
                              : 64 * 1024;
      std::string bytes(size, '\0');
      bytes.replace(0, boot.size(), boot);
      bytes.replace(at, picture.size(), picture);
      image = work_ + "/shaped.img";
      std::ofstream(image, std::ios::binary) << bytes;
    }
    WriteMachine(work_, image);
  }
};

TEST_P(DeepScanProgressTest, RisesToOneHundredOnlyOnceEveryFileHasCome) {
  const bool several = GetParam() == DeepShape::kFormattedVolume;
  const ProgressPace pace = several ? StallAfterTheFirstReport() : ProgressPace();
  const std::vector<ShownProgress> shown = RecordScan(true, pace);
  ExpectSteadyToOneHundredAtTheEnd(shown);
  size_t files = 0;
  for (const ShownProgress& one : shown)
    files += one.file;
  EXPECT_GE(files, several ? 10u : 1u);
  if (several)
    ExpectTimeLeftFollowsTheRate(shown, pace);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepScanProgressTest,
                         testing::Values(DeepShape::kFormattedVolume, DeepShape::kOddSizedTail,
                                         DeepShape::kUnderOneBlock),
                         [](const testing::TestParamInfo<DeepShape>& info) {
                           switch (info.param) {
                             case DeepShape::kFormattedVolume:
                               return "FormattedVolume";
                             case DeepShape::kOddSizedTail:
                               return "OddSizedTail";
                             case DeepShape::kUnderOneBlock:
                               break;
                           }
                           return "UnderOneBlock";
                         });

}  // namespace
}  // namespace windows_test
