// End to end: the key file is never waited on, and a result file is never
// told as saved while the key its contents are sealed with is not in the key
// file; an import then says what happened.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/files/scoped_temp_dir.h"
#include "gtest/gtest.h"
#include "tests/support/file_digest.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_environment.h"

namespace {

namespace fs = std::filesystem;

// Runs scanprobe as a child process on a small FAT16 image with one deleted file, and changes what
// stands in the key file's place, locales.dat, before or between runs. SetUp builds the image, the
// machine description and the key folder under one temporary folder; Probe points the tool at them
// and hands back its exit status and messages. Each test puts the key file into the wanted state,
// calls Probe, then checks both the messages and what is left on disk. An export must come before
// the import that reads its result file.
class ScanProbeKeyFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    work_ = fs::path(temp_.GetPath().value());
    const fs::path image = work_ / "fat16.img";
    // With -C, mkfs.fat creates the image itself and counts its size in 1 KiB blocks: 16384 of
    // them make 16777216 bytes. A skip here also keeps the test body from running.
    if (test_support::RunProgram({"mkfs.fat", "-C", "-F", "16", "-S", "512", image.string(),
                                  "16384"},
                                 nullptr, test_support::StandardError::kDiscard) != 0)
      GTEST_SKIP() << "mkfs.fat is not available";
    const fs::path scratch = work_ / "note.txt";
    std::ofstream(scratch, std::ios::binary) << content_;
    for (std::vector<std::string> command :
         {std::vector<std::string>{"mcopy", "-i", image.string(), scratch.string(), "::/NOTE.TXT"},
          std::vector<std::string>{"mdel", "-i", image.string(), "::/NOTE.TXT"}}) {
      // The loop variable is a copy, so the prefix can go in front: "env MTOOLS_SKIP_CHECK=1 mcopy
      // -i ...". The variable then reaches the mtools child alone.
      command.insert(command.begin(), {"env", "MTOOLS_SKIP_CHECK=1"});
      if (test_support::RunProgram(command, nullptr, test_support::StandardError::kDiscard) != 0)
        GTEST_SKIP() << "mtools are not available";
    }
    // The extent ends at the image's size, so volume D covers the whole image. The temporary
    // stream closes at the end of the statement, which puts the text on disk before a probe reads
    // it.
    std::ofstream(work_ / "machine.ini") << "[machine]\n[drive 0]\nimage = fat16.img\n"
                                         << "[volume D]\nextent = 0 0 " << fs::file_size(image)
                                         << "\n";
    // Must lie below the HOME that Probe sets, and must exist before the first run, because tests
    // place a FIFO or damaged files here beforehand.
    keyFolder_ = work_ / "home/.local/state/KZTRecovery/User/data";
    fs::create_directories(keyFolder_);
  }

  // scanprobe with the test's machine and home; killed after a minute.
  int Probe(std::vector<std::string> arguments, std::string* output) {
    // Cleared so that the caller's own settings cannot lead the tool away from the HOME set below.
    test_support::ScopedUnsetEnvironment environment(
        {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "PKEXEC_UID", "SUDO_UID"});
    test_support::ScopedSetEnvironment home("HOME", (work_ / "home").string());
    test_support::ScopedSetEnvironment machine("VESTERLY_MACHINE",
                                               (work_ / "machine.ini").string());
    arguments.insert(arguments.begin(),
                     (fs::read_symlink("/proc/self/exe").parent_path() / "scanprobe").string());
    return test_support::RunProgramWithDeadline(arguments, output,
                                                test_support::StandardError::kToOutput, 60);
  }

  // A damaged key file that cannot be moved aside: every name it could take
  // is taken.
  void KeyThatCannotBeKept() {
    std::ofstream(keyFolder_ / "locales.dat") << "damaged";
    // Takes "locales.dat.bad" for i = 0, then "locales.dat.bad1" to "locales.dat.bad99".
    for (int i = 0; i < 100; ++i)
      std::ofstream(keyFolder_ / ("locales.dat.bad" + (i ? std::to_string(i) : ""))) << "x";
  }

  base::ScopedTempDir temp_;
  fs::path work_;
  fs::path keyFolder_;
  // 3015 bytes, so six 512-byte sectors; the distinct ending makes a cut-off restore show.
  const std::string content_ = std::string(3000, 'k') + "end of the note";
};

TEST_F(ScanProbeKeyFileTest, AFifoInTheKeyFilesPlaceIsMovedAsideNotWaitedOn) {
  ASSERT_EQ(0, mkfifo((keyFolder_ / "locales.dat").c_str(), 0600));
  std::string output;
  const fs::path result = work_ / "scan.KZT";
  // A tool that waits on the FIFO is killed at the deadline (-1).
  ASSERT_EQ(0, Probe({"--volume", "D:", "--export", result.string()}, &output)) << output;
  EXPECT_NE(std::string::npos, output.find("moved to")) << output;
  // Still a FIFO under the new name: it was renamed, not deleted or copied.
  EXPECT_TRUE(fs::is_fifo(keyFolder_ / "locales.dat.bad"));
  EXPECT_TRUE(fs::is_regular_file(keyFolder_ / "locales.dat"));
  // The new key was kept: a later run reads the contents back.
  fs::create_directories(work_ / "restored");
  ASSERT_EQ(0, Probe({"--import", result.string(), "--restore", (work_ / "restored").string()},
                     &output))
      << output;
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(work_ / "restored"))
    written.push_back(test_support::ReadAll(entry.path()));
  // Comparing the whole list also fails on a missing or an extra file.
  EXPECT_EQ(std::vector<std::string>{content_}, written) << output;
}

TEST_F(ScanProbeKeyFileTest, NoResultFileIsToldAsSavedWhileItsKeyIsNotInTheKeyFile) {
  KeyThatCannotBeKept();
  std::string output;
  const fs::path result = work_ / "scan.KZT";
  EXPECT_EQ(1, Probe({"--volume", "D:", "--export", result.string()}, &output)) << output;
  EXPECT_NE(std::string::npos, output.find("could never be read back")) << output;
  EXPECT_FALSE(fs::exists(result));
  // The damaged file must keep its bytes when it cannot be moved aside.
  EXPECT_EQ("damaged", test_support::ReadAll(keyFolder_ / "locales.dat"));
}

TEST_F(ScanProbeKeyFileTest, AnImportWithAKeyThatCannotBeKeptSaysSo) {
  std::string output;
  const fs::path result = work_ / "scan.KZT";
  ASSERT_EQ(0, Probe({"--volume", "D:", "--export", result.string()}, &output)) << output;
  // The export above succeeded with a good key; removing it leaves the result file sealed with a
  // key that the import cannot find.
  fs::remove(keyFolder_ / "locales.dat");
  KeyThatCannotBeKept();
  EXPECT_EQ(1, Probe({"--import", result.string()}, &output)) << output;
  EXPECT_NE(std::string::npos, output.find("this run's key could not be kept")) << output;
  // Nothing could be moved aside here, so a message about a replacement would be untrue.
  EXPECT_EQ(std::string::npos, output.find("the key file was replaced")) << output;
}

}  // namespace
