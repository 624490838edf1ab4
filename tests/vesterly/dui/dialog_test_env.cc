/*
 * Gives a dialog test its own user folders, program folder and simulated disks, and plays the
 * user's part in modal windows. The constructor sets up the environment, the path override, the
 * window system and the profile in that order, and the destructor takes down what later tests
 * could see. UseMachine writes an ini file with disk images and optional ATA data blocks, then has
 * the platform layer read it again. Window steps are tasks on the message loop, so they must be
 * queued before the call that opens the modal window.
 */
#include "tests/vesterly/dui/dialog_test_env.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Profile/ProfileService.h"
#include "base/base_paths.h"
#include "base/files/file_util.h"
#include "base/message_loop/message_loop.h"
#include "base/strings/utf_string_conversions.h"
#include "platform/storage/simulated_machine.h"
#include "uibase/paint_manager.h"

namespace dialog_test {

namespace {

// The machine variable is in the list too, so a value set outside the test cannot choose the
// disks.
const std::vector<std::string> kVariables = {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                             "XDG_CONFIG_HOME", "PKEXEC_UID", "SUDO_UID",
                                             plat::kMachineEnvironmentVariable};

// ATA text: two characters per word, the first in the high byte.
void PutAtaText(std::vector<uint8_t>& block, size_t word, size_t words, const std::string& text) {
  std::string padded = text;
  // Pads short text with spaces and cuts long text: "FW1.0" in 4 words becomes 8 characters, three
  // of them spaces.
  padded.resize(words * 2, ' ');
  for (size_t i = 0; i < words; ++i) {
    // The second character goes to the lower address. For "FW" at word 23, byte 46 is 'W' and byte
    // 47 is 'F'.
    block[(word + i) * 2] = static_cast<uint8_t>(padded[i * 2 + 1]);
    block[(word + i) * 2 + 1] = static_cast<uint8_t>(padded[i * 2]);
  }
}

// Stores the low byte first: 7200 is 0x1C20, so word 217 becomes 0x20 at byte 434 and 0x1C at byte
// 435.
void PutWord(std::vector<uint8_t>& block, size_t word, uint16_t value) {
  block[word * 2] = value & 0xFF;
  block[word * 2 + 1] = value >> 8;
}

// Sets the last byte so that all 512 bytes add up to 0 modulo 256; a sum of 0x10 gives 0xF0. It
// must run after the last change to the block.
void Checksum(std::vector<uint8_t>& block) {
  uint8_t sum = 0;
  for (size_t i = 0; i < 511; ++i)
    sum += block[i];
  block[511] = static_cast<uint8_t>(-sum);
}

std::vector<uint8_t> Identify(const TestDisk& disk) {
  std::vector<uint8_t> block(512);
  PutWord(block, 0, 0x0040);
  PutWord(block, 1, 16383);  // cylinders, heads, sectors
  PutWord(block, 3, 16);
  PutWord(block, 6, 63);
  PutAtaText(block, 10, 10, "SN-" + std::to_string(disk.drive) + "-DIALOG");
  PutAtaText(block, 23, 4, "FW1.0");
  PutAtaText(block, 27, 20, disk.model);
  // Whole sectors, split over two words with the low half first. 2500000000 bytes give 4882812
  // sectors, or 0x4A817C: word 60 is 0x817C and word 61 is 0x004A.
  const uint64_t sectors = disk.bytes / 512;
  PutWord(block, 60, sectors & 0xFFFF);
  PutWord(block, 61, (sectors >> 16) & 0xFFFF);
  PutWord(block, 76, 0x0100 | 0x0008);  // NCQ, SATA II
  PutWord(block, 80, 0x01F0);           // ATA8-ACS
  PutWord(block, 82, 0x0001);           // S.M.A.R.T.
  PutWord(block, 83, 0x4000);
  PutWord(block, 84, 0x4000);
  PutWord(block, 85, 0x0001);           // S.M.A.R.T. enabled
  PutWord(block, 86, 0x0000);
  PutWord(block, 87, 0x4000);
  PutWord(block, 217, 7200);
  return block;
}

// Power-on hours 1234, power cycles 56, temperature 38.
std::vector<uint8_t> SmartData() {
  std::vector<uint8_t> block(512);
  block[0] = 0x10;
  // raw0 is the low byte of the raw value: 0xD2 and 0x04 make 0x04D2, the 1234 hours. The other
  // counters fit in raw0 alone.
  struct {
    uint8_t id, current, worst, raw0, raw1;
  } entries[] = {{0x01, 100, 100, 0, 0}, {0x09, 99, 99, 0xD2, 0x04}, {0x0C, 100, 100, 56, 0},
                 {0xC2, 62, 50, 38, 0}};
  for (size_t i = 0; i < 4; ++i) {
    // Entries are 12 bytes each and start after a 2-byte header, so entry 1 begins at byte 14.
    // Bytes not set here stay zero.
    uint8_t* e = &block[2 + i * 12];
    e[0] = entries[i].id;
    e[1] = 0x32;
    e[3] = entries[i].current;
    e[4] = entries[i].worst;
    e[5] = entries[i].raw0;
    e[6] = entries[i].raw1;
  }
  Checksum(block);
  return block;
}

std::vector<uint8_t> Thresholds() {
  std::vector<uint8_t> block(512);
  block[0] = 0x10;
  // The same ids in the same order as in SmartData, so that entry i of both blocks describes one
  // attribute.
  const uint8_t ids[4][2] = {{0x01, 6}, {0x09, 0}, {0x0C, 0}, {0xC2, 0}};
  for (size_t i = 0; i < 4; ++i) {
    block[2 + i * 12] = ids[i][0];
    block[2 + i * 12 + 1] = ids[i][1];
  }
  Checksum(block);
  return block;
}

void Write(const base::FilePath& path, const std::vector<uint8_t>& bytes) {
  // The string is built from a range, which keeps zero bytes. A failed assertion leaves only this
  // function; the caller goes on with the test marked as failed.
  ASSERT_TRUE(base::WriteFile(path, std::string(bytes.begin(), bytes.end())));
}

}  // namespace

DialogTestEnv::DialogTestEnv() {
  // Has to come first: it clears the same variables that are set below, and would wipe the new
  // HOME if it ran later.
  environment_ = std::make_unique<test_support::ScopedUnsetEnvironment>(kVariables);
  EXPECT_TRUE(home_.CreateUniqueTempDir());
  EXPECT_TRUE(program_.CreateUniqueTempDir());
  EXPECT_TRUE(work_.CreateUniqueTempDir());
  setenv("HOME", home_.GetPath().value().c_str(), 1);
  setenv("XDG_DATA_HOME", Home("data").value().c_str(), 1);
  setenv("XDG_STATE_HOME", Home("state").value().c_str(), 1);
  // The program folder holds the attribute names.
  const base::FilePath data = program_.GetPath().Append(std::string_view("data"));
  EXPECT_TRUE(base::CreateDirectory(data));
  EXPECT_TRUE(base::CopyFile(
      base::FilePath(std::string(TOLVANE_SOURCE_DIR) + "/vesterly/data/disk.dat"),
      data.Append(std::string_view("disk.dat"))));
  // From here on, a lookup of the program folder gives the temporary one, where disk.dat was just
  // placed.
  exeOverride_ = std::make_unique<base::ScopedPathOverride>(base::DIR_EXE, program_.GetPath());
  ui_ = std::make_unique<uibase::test::UiTestEnvironment>(std::string(TOLVANE_SOURCE_DIR) +
                                                          "/resource/skin");
  // Comes last, when the user folders, the program folder and the window system are all in place.
  ProfileService::GetInstance()->Init();
}

// The windows go first, while everything they may use still exists. The machine is reloaded with
// its variable unset, so the next test does not inherit these disks. The temporary folders are
// members and are removed only after this body has run.
DialogTestEnv::~DialogTestEnv() {
  ui_.reset();
  unsetenv(plat::kMachineEnvironmentVariable);
  plat::ReloadMachineForTesting();
  exeOverride_.reset();
  environment_.reset();
}

base::FilePath DialogTestEnv::Home(const std::string& rest) const {
  return home_.GetPath().Append(std::string_view(rest));
}

void DialogTestEnv::UseMachine(const std::vector<TestDisk>& disks) {
  const base::FilePath dir = work_.GetPath();
  std::ofstream machine(dir.Append(std::string_view("machine.ini")).value());
  machine << "[machine]\nwindows = 10.0.19045\n";
  // Volume sections are gathered here and written after all drive sections.
  std::string volumes;
  for (const TestDisk& disk : disks) {
    const std::string n = std::to_string(disk.drive);
    {
      // The braces close the new, empty file at once; resize_file needs a file that already
      // exists.
      std::ofstream image(dir.Append("disk" + n + ".img").value());
    }
    // Sets the length without writing any data, so the image reads as zeros and even a disk of
    // several gigabytes is quick to make.
    std::filesystem::resize_file(dir.Append("disk" + n + ".img").value(), disk.bytes);
    machine << "[drive " << n << "]\nimage = disk" << n << ".img\nmodel = " << disk.model << "\n";
    if (disk.fixtures) {
      Write(dir.Append("id" + n + ".bin"), Identify(disk));
      Write(dir.Append("smart" + n + ".bin"), SmartData());
      Write(dir.Append("thr" + n + ".bin"), Thresholds());
      machine << "identify = id" << n << ".bin\nsmart_data = smart" << n
              << ".bin\nsmart_thresholds = thr" << n << ".bin\n";
    }
    // Starts at 0 again for each disk. Letters C and E on disk 0 give "extent = 0 0 1048576" and
    // "extent = 0 1048576 1048576". The disk must be large enough for its letters, as nothing here
    // checks it.
    int64_t offset = 0;
    for (char letter : disk.letters) {
      volumes += std::string("[volume ") + letter + "]\nextent = " + n + " " +
                 std::to_string(offset) + " 1048576\n";
      offset += 1048576;
    }
  }
  machine << volumes;
  // Puts the buffered text on disk before the reload below reads the file.
  machine.close();
  setenv(plat::kMachineEnvironmentVariable,
         dir.Append(std::string_view("machine.ini")).value().c_str(), 1);
  plat::ReloadMachineForTesting();
  EXPECT_EQ(plat::GetMachineError(), "");
}

void DialogTestEnv::ActOnActiveWindow(std::function<void(uibase::test::UiDriver&)> act,
                                     const base::string16& needs) {
  // The deadline is fixed once and handed on with each retry, so waiting ends after a minute in
  // total.
  ActOnActiveWindowBefore(act, needs, base::TimeTicks::Now() + base::TimeDelta::FromMinutes(1));
}

void DialogTestEnv::ActOnActiveWindowBefore(std::function<void(uibase::test::UiDriver&)> act,
                                           const base::string16& needs,
                                           base::TimeTicks deadline) {
  // Everything is captured by value because the caller's frame may be gone when the task runs.
  // What |act| itself refers to must live until the modal call returns.
  base::MessageLoop::current()->PostTask([act, needs, deadline] {
    uibase::CPaintManagerUI* manager =
        uibase::CPaintManagerUI::FromWindow(uibase::GetActiveWindow());
    // Without |needs| whichever window is active is taken. With it, the task posts itself again,
    // which lets the loop handle the messages that open the awaited window in between.
    if (!needs.empty() && (!manager || !manager->FindControl(needs))) {
      // That window is not open yet; one that never opens fails the test.
      if (base::TimeTicks::Now() < deadline)
        ActOnActiveWindowBefore(act, needs, deadline);
      else
        ADD_FAILURE() << "no window with \"" << base::UTF16ToUTF8(needs) << "\" was opened";
      return;
    }
    ASSERT_NE(manager, nullptr);
    uibase::test::UiDriver driver(manager);
    driver.RunUntilIdle();  // laid out and painted before the first input
    act(driver);
  });
}

void DialogTestEnv::PostClick(uibase::test::UiDriver& d, const base::string16& name) {
  // The point is worked out now, so the control must already exist and be laid out.
  const uibase::POINT p = uibase::test::UiDriver::CenterOf(d.Find(name));
  const uibase::LPARAM at = uibase::MAKELPARAM(p.x, p.y);
  // Posted in the order of a real click: move, press, release. The window handles them only after
  // this function has returned.
  uibase::PostMessage(d.hwnd(), uibase::WM_MOUSEMOVE, 0, at);
  uibase::PostMessage(d.hwnd(), uibase::WM_LBUTTONDOWN, uibase::MK_LBUTTON, at);
  uibase::PostMessage(d.hwnd(), uibase::WM_LBUTTONUP, 0, at);
}

void DialogTestEnv::SaveShot(uibase::test::UiDriver& d, const std::string& name) {
  const std::string shots = std::string(TOLVANE_PROGRAM_DIR) + "/../shots";
  // The result is not checked here; without the folder the PNG cannot be written, and the next
  // line reports that.
  base::CreateDirectory(base::FilePath(shots));
  EXPECT_TRUE(d.SavePng(shots + "/" + name + ".png"));
}

}  // namespace dialog_test
