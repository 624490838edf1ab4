/*
 * Tests how disks behind USB bridges are found, listed and addressed, using the six-drive machine
 * from LoadUsbBridgeMachine. The family switches on DiskAtaSmart must be set before Init, which
 * builds vars from the drives that answer properly. Later calls take an index into vars, which
 * differs from the physical drive number when a drive is passed over.
 */
#include <string>
#include <vector>

#include "disk_test_util.h"
#include "gtest/gtest.h"
#include "model/disklib/DiskAtaSmart.h"
#include "platform/storage/ioctl_codes.h"

namespace {

using disktest::Narrow;
using disktest::SimMachine;

// What the list shows of one bridged disk.
struct Expected {
  int32_t drive;
  const char* model;
  const char* serial;
  const char* firmware;
  int32_t commandType;
  uint32_t attributes;
  int32_t temperature;
  int32_t hours;
  int32_t health;
  const char* maxMode;
  const char* currentMode;
};

TEST(BridgeLadderTest, EveryFamilyIsFoundAndListed) {
  SimMachine sim;
  disktest::LoadUsbBridgeMachine(sim);
  DiskAtaSmart ata;
  // SAT needs no switch here because it is on by default, as the "defaults" case of the next test
  // shows.
  ata.UsbJMicronEnabled = ata.UsbNvmeJMicronEnabled = ata.UsbNvmeASMediaEnabled = 1;
  ata.Init();

  // The values follow from the fixtures: 315 and 300 kelvin less 273 give 42 and 27 degrees. Drive
  // 3 reports 10 percent spare and is listed with caution, while drive 2 with 100 percent is good.
  // Drive 3 has no link line in its description, hence the dashes for its modes.
  const Expected expected[] = {
      {0, "SAT DISK", "S0", "1.0", CMD_TYPE_SAT, 3, 40, 1000, kDiskStatusGood, "", ""},
      {1, "JMICRON DISK", "J1", "2.0", CMD_TYPE_JMICRON, 3, 35, 2000, kDiskStatusGood, "", ""},
      {2, "JM NVME", "NJ2", "3.0", CMD_TYPE_NVME_JMICRON, 15, 42, 3000, kDiskStatusGood,
       "PCIe 3.0 x4", "PCIe 3.0 x2"},
      {3, "AS NVME", "NA3", "4.0", CMD_TYPE_NVME_ASMEDIA, 15, 27, 4000, kDiskStatusCaution,
       "----", "----"},
  };
  // Drives 4 (zeros) and 5 (the request block echoed) are passed over.
  ASSERT_EQ(ata.vars.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.model);
    const int32_t index = static_cast<int32_t>(i);
    ata.RefreshSmart(index);
    const DiskSmartInfo& d = ata.vars[i];
    EXPECT_EQ(d.PhysicalDriveId, e.drive);
    EXPECT_EQ(Narrow(d.Model), e.model);
    EXPECT_EQ(Narrow(d.SerialNumber), e.serial);
    EXPECT_EQ(Narrow(d.FirmwareRev), e.firmware);
    EXPECT_EQ(d.CommandType, e.commandType);
    EXPECT_EQ(d.AttributeCount, e.attributes);
    EXPECT_EQ(d.Temperature, e.temperature);
    EXPECT_EQ(d.PowerOnHours, e.hours);
    EXPECT_EQ(d.DiskStatus, e.health);
    // Evaluating again must agree with the status already stored in the entry.
    EXPECT_EQ(ata.EvaluateHealth(index), e.health);
    // Link modes are compared just for NVMe entries; the ATA rows leave those columns empty.
    if (d.SmartProfile == kNvmeProfile) {
      EXPECT_EQ(Narrow(d.Interface), "USB (NVM Express)");
      EXPECT_EQ(Narrow(d.MaxTransferMode), e.maxMode);
      EXPECT_EQ(Narrow(d.CurrentTransferMode), e.currentMode);
    } else {
      EXPECT_EQ(d.Target, 0xA0);
      EXPECT_EQ(d.IsSmartCorrect, 1);
      // This holds for the JMicron disk too, although its threshold fixture lists attribute 5
      // alone.
      EXPECT_EQ(d.IsThresholdRead, 1);
    }
  }
  const DiskSmartInfo& jm = ata.vars[2];
  EXPECT_EQ(Narrow(jm.MajorVersionText), "NVM Express 1.3");
  EXPECT_EQ(jm.PowerOnCount, 77);
  EXPECT_EQ(jm.HostReads, 2);  // 4096 units of 512 bytes, in units of 2^20
  // NVMe rows are stored by id less one, so index 11 holds id 12.
  EXPECT_EQ(jm.Attribute[11].Id, 12);  // power-on hours row
  EXPECT_EQ(jm.Attribute[11].Raw32(), 3000u);
  // The fixture's version bytes are zero, which is shown as the combined early version.
  EXPECT_EQ(Narrow(ata.vars[3].MajorVersionText), "NVM Express 1.0/1.1");
}

TEST(BridgeLadderTest, FamiliesStayOffUnlessSwitchedOn) {
  SimMachine sim;
  disktest::LoadUsbBridgeMachine(sim);
  struct Case {
    const char* name;
    // A pointer to member lets each row turn on one switch; nullptr leaves the defaults.
    uint32_t DiskAtaSmart::*option;
    std::vector<int32_t> drives;
  } const cases[] = {
      {"defaults", nullptr, {0}},
      {"JMicron ATA", &DiskAtaSmart::UsbJMicronEnabled, {0, 1}},
      {"JMicron NVMe", &DiskAtaSmart::UsbNvmeJMicronEnabled, {0, 2}},
      {"ASMedia NVMe", &DiskAtaSmart::UsbNvmeASMediaEnabled, {0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object for each case keeps the switch of one row from reaching the next.
    DiskAtaSmart ata;
    if (c.option) ata.*c.option = 1;
    ata.Init();
    std::vector<int32_t> drives;
    for (const DiskSmartInfo& d : ata.vars) drives.push_back(d.PhysicalDriveId);
    EXPECT_EQ(drives, c.drives);
  }
  // With SAT off the SAT disk is not found either.
  DiskAtaSmart ata;
  // The other families are off by default, so no way to reach a drive remains.
  ata.UsbSatEnabled = 0;
  ata.Init();
  EXPECT_TRUE(ata.vars.empty());
}

TEST(BridgeLadderTest, SetFeaturesGoesThroughTheEntrysFamily) {
  SimMachine sim;
  disktest::LoadUsbBridgeMachine(sim);
  DiskAtaSmart ata;
  ata.UsbJMicronEnabled = 1;
  ata.Init();
  // Drives 0 and 1 are listed, so index 1 below is the JMicron disk.
  ASSERT_EQ(ata.vars.size(), 2u);
  plat::ClearIoRequestLog();
  EXPECT_EQ(ata.SetAcousticLevel(1, 0x80), 1);
  const auto sent = disktest::LoggedRequests(plat::kIoctlScsiPassThrough);
  ASSERT_EQ(sent.size(), 1u);
  // The command block starts at byte 28 of the request. Within its twelve bytes the feature 0x42
  // and the count 0x80 sit at positions 5 and 6, and the device and command bytes 0xA0 and 0xEF
  // come last.
  const std::vector<uint8_t> cdb(sent[0].input.begin() + 28, sent[0].input.begin() + 40);
  EXPECT_EQ(cdb, (std::vector<uint8_t>{0xDF, 0x10, 0x00, 0x02, 0x00, 0x42, 0x80, 0x00, 0x00, 0x00,
                                       0xA0, 0xEF}));
  EXPECT_TRUE(ata.RereadIdentify(1));
}

}  // namespace
