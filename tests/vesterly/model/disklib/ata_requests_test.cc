/*
 * Checks the requests DiskAtaSmart sends when drive settings change or identify data is reread,
 * and what it keeps from the answers. The machine-based tests build identify data, load a
 * simulated drive and call Init, which fills vars; where requests are counted, the log is cleared
 * afterwards so that Init's own traffic stays out. The NVMe test needs no machine, because it
 * hands an identify block straight to AddDiskNVMe.
 */
#include <vector>

#include "disk_test_util.h"
#include "gtest/gtest.h"
#include "model/disklib/DiskAtaSmart.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/simulated_machine.h"

namespace {

using disktest::IdentifyBuilder;
using disktest::Narrow;
using disktest::SimMachine;

TEST(AtaRequestsTest, SetFeaturesAndLevels) {
  SimMachine sim;
  sim.Image("d0.img", 1 << 20);
  // Both words pack two levels. Word 94 = 0xFE80 yields current acoustic level 0x80 and suggested
  // level 0xFE; word 91 = 0x40C0 yields power level 0xC0 and high byte 0x40.
  sim.Fixture("id0.bin", IdentifyBuilder().Word(94, 0xFE80).Word(91, 0x40C0).Build());
  sim.Load("[machine]\n[drive 0]\nimage = d0.img\nidentify = id0.bin\n");
  DiskAtaSmart ata;
  ata.Init();
  ASSERT_EQ(ata.vars.size(), 1u);
  EXPECT_EQ(ata.GetAcousticLevel(0), 0x80);
  EXPECT_EQ(ata.GetSuggestedAcousticLevel(0), 0xFE);
  EXPECT_EQ(ata.GetPowerLevel(0), 0xC0);
  EXPECT_EQ(ata.GetPowerLevelHigh(0), 0x40);

  // Lambdas without captures convert to plain function pointers, so one loop can drive the four
  // setters. The clear calls are expected to send a count of 0.
  struct Case {
    int32_t (*call)(DiskAtaSmart&);
    uint8_t subcommand, count;
  } const cases[] = {
      {[](DiskAtaSmart& a) { return a.SetAcousticLevel(0, 0x90); }, 0x42, 0x90},
      {[](DiskAtaSmart& a) { return a.ClearAcousticLevel(0); }, 0xC2, 0},
      {[](DiskAtaSmart& a) { return a.SetPowerLevel(0, 0x7F); }, 0x05, 0x7F},
      {[](DiskAtaSmart& a) { return a.ClearPowerLevel(0); }, 0x85, 0},
  };
  for (const Case& c : cases) {
    plat::ClearIoRequestLog();
    EXPECT_EQ(c.call(ata), 1);
    const auto log = plat::GetIoRequestLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].controlCode, plat::kIoctlAtaPassThrough);
    const std::vector<uint8_t>& in = log[0].input;
    ASSERT_EQ(in.size(), 44u);
    EXPECT_EQ(in[2], 0);  // no data
    // Bytes 32 to 39 hold the task file: feature, count, three address bytes, device 0xA0, command
    // 0xEF (SET FEATURES) and a reserved byte.
    EXPECT_EQ(std::vector<uint8_t>(in.begin() + 32, in.begin() + 40),
              (std::vector<uint8_t>{c.subcommand, c.count, 0, 0, 0, 0xA0, 0xEF, 0}));
  }

  // With one drive the valid index is 0. Too large and negative indexes must give 0 or false
  // without sending a request.
  plat::ClearIoRequestLog();
  EXPECT_EQ(ata.SetAcousticLevel(1, 0x90), 0);
  EXPECT_EQ(ata.SetPowerLevel(-1, 0x90), 0);
  EXPECT_EQ(ata.GetAcousticLevel(1), 0);
  EXPECT_EQ(ata.GetPowerLevel(-5), 0);
  EXPECT_FALSE(ata.RereadIdentify(1));
  EXPECT_TRUE(plat::GetIoRequestLog().empty());
}

TEST(AtaRequestsTest, SetFeaturesWithoutAtaPassThroughUsesIdePassThrough) {
  SimMachine sim;
  sim.Image("d0.img", 1 << 20);
  sim.Fixture("id0.bin", IdentifyBuilder().Build());
  sim.Load(
      "[machine]\nwindows = 5.1.2600\nservice_pack = Service Pack 1\n"
      "[drive 0]\nimage = d0.img\nidentify = id0.bin\n");
  DiskAtaSmart ata;
  ata.Init();
  ASSERT_EQ(ata.vars.size(), 1u);
  plat::ClearIoRequestLog();
  EXPECT_EQ(ata.SetAcousticLevel(0, 0x90), 1);
  const auto log = plat::GetIoRequestLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].controlCode, plat::kIoctlIdePassThrough);
  // The same register bytes now lead the request, followed by four zeros, instead of sitting at
  // offset 32.
  EXPECT_EQ(log[0].input, (std::vector<uint8_t>{0x42, 0x90, 0, 0, 0, 0xA0, 0xEF, 0, 0, 0, 0, 0}));
}

TEST(AtaRequestsTest, RereadIdentifyKeepsTheBlockWhenTheDriveIsGone) {
  SimMachine sim;
  sim.Image("d0.img", 1 << 20);
  const disktest::Block first = IdentifyBuilder().Word(80, 0x0080).Build();
  sim.Fixture("id0.bin", first);
  sim.Load("[machine]\n[drive 0]\nimage = d0.img\nidentify = id0.bin\n");
  DiskAtaSmart ata;
  ata.Init();
  ASSERT_EQ(ata.vars.size(), 1u);
  EXPECT_EQ(ata.vars[0].IsApmSupported, 0);

  // The drive now announces APM and AAM, both enabled.
  const disktest::Block second =
      IdentifyBuilder().Word(80, 0x0080).Word(83, 0x0208).Word(86, 0x0208).Build();
  // Rewriting the fixture is followed by Load so that the machine is reloaded, while ata keeps the
  // entry made by Init. 0x0208 sets bits 3 (APM) and 9 (AAM), in word 83 as supported and in word
  // 86 as enabled.
  sim.Fixture("id0.bin", second);
  sim.Load("[machine]\n[drive 0]\nimage = d0.img\nidentify = id0.bin\n");
  EXPECT_TRUE(ata.RereadIdentify(0));
  EXPECT_EQ(ata.vars[0].IdentifyDevice, second);
  EXPECT_EQ(ata.vars[0].IsApmSupported, 1);
  EXPECT_EQ(ata.vars[0].IsApmEnabled, 1);
  EXPECT_EQ(ata.vars[0].IsAamEnabled, 1);

  // No drive is left to answer, so the reread fails and the last good block must survive.
  sim.Load("[machine]\n");
  EXPECT_FALSE(ata.RereadIdentify(0));
  EXPECT_EQ(ata.vars[0].IdentifyDevice, second);
}

TEST(AtaRequestsTest, NvmeTextsStayInsideTheirFields) {
  // Filling the block with 'A' leaves no terminator or padding, so a reader that ran past a field
  // would give a longer text than 40 or 20.
  std::vector<uint8_t> identify(512, 'A');
  identify[82] = 0;  // no major version
  identify[83] = 0;
  // The firmware field becomes two spaces, '7' and five spaces. Trailing spaces are cut but
  // leading ones stay, giving "  7".
  for (size_t i = 64; i < 72; ++i) identify[i] = ' ';
  identify[66] = '7';
  DiskAtaSmart ata;
  ASSERT_EQ(ata.AddDiskNVMe(2, 0xFF, CMD_TYPE_NVME_ASMEDIA, identify.data()), 1);
  const DiskSmartInfo& e = ata.vars[0];
  EXPECT_EQ(e.Model.size(), 40u);
  EXPECT_EQ(e.SerialNumber.size(), 20u);
  EXPECT_EQ(Narrow(e.FirmwareRev), "  7");
  EXPECT_EQ(e.IsSsd, 1);
  EXPECT_EQ(e.RotationRate, 1);
  EXPECT_EQ(e.InterfaceType, 3);
  EXPECT_EQ(e.IsSmartCorrect, 1);
}

}  // namespace
