/*
 * Checks how DiskAtaSmart finds drives on machines that exist as text descriptions with disk
 * images and fixtures behind them. A test registers the images and fixtures with SimMachine, loads
 * a description that refers to them by name, calls Init, and then looks at the entries in vars and
 * the log of control requests. The log shows which request form was sent, in what order, and which
 * drives were left alone. The machine has to be loaded before the DiskAtaSmart is built, because
 * the request form is already chosen at construction from the Windows version. BridgeDouble
 * replaces the SAT identify step to record its attempts.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "disk_test_util.h"
#include "gtest/gtest.h"
#include "model/PartitionerManager.h"
#include "model/disklib/DiskAtaSmart.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/simulated_machine.h"

namespace {

using disktest::IdentifyBuilder;
using disktest::Narrow;
using disktest::SimMachine;
using disktest::SmartBuilder;
using disktest::ThresholdBuilder;

const char16_t kDrive0[] = u"\\\\.\\PhysicalDrive0";
const char16_t kDrive2[] = u"\\\\.\\PhysicalDrive2";

// Equals 1048576, the number spelled out in the volume extents below, so kMiB as a write offset is
// exactly where the D extent on drive 0 begins.
constexpr uint64_t kMiB = 1 << 20;

// Drives 0 (SATA with fixtures), 1 (USB stick), 2 (SATA, IDENTIFY only),
// 3 (USB hard disk behind a SAT bridge) and 60; letters C and D on 0, D also
// on 2, E on the stick, F on 60, G on the USB disk.
std::string StandardMachine(SimMachine& sim, const std::string& machineSection) {
  for (const char* image : {"d0.img", "d1.img", "d2.img", "d3.img", "d60.img"})
    sim.Image(image, 4 * kMiB);
  // The two boot sectors sit where the extents of C (byte 0) and D (byte 1048576) start on drive
  // 0. The volume list test reads its file system types from them.
  sim.WriteAt("d0.img", 0, disktest::BootSector("NTFS"));
  sim.WriteAt("d0.img", kMiB, disktest::BootSector("FAT32"));
  sim.Fixture("id0.bin", IdentifyBuilder().Smart().Model("ALPHA DISK").Serial("A1").Build());
  sim.Fixture("data0.bin", SmartBuilder().Attr(5, 100, 100, 0).Attr(9, 98, 98, 1234).Build());
  sim.Fixture("thr0.bin", ThresholdBuilder().Add(5, 36).Build());
  sim.Fixture("id3.bin", IdentifyBuilder().Model("GAMMA USB").Word(76, 0x0006).Build());
  // The machine section goes first so that a test can choose the Windows version while the drives
  // stay the same. An extent line holds drive number, byte offset and length. D has two such
  // lines, which puts its letter on drives 0 and 2.
  return machineSection +
         "[drive 0]\nimage = d0.img\nidentify = id0.bin\nsmart_data = data0.bin\n"
         "smart_thresholds = thr0.bin\n"
         "[drive 1]\nimage = d1.img\nbus = usb\nremovable = 1\nmodel = STICK\n"
         "[drive 2]\nimage = d2.img\nmodel = BETA DISK\nserial = B2\n"
         "[drive 3]\nimage = d3.img\nbus = usb\nbridge = sat\nidentify = id3.bin\n"
         "[drive 60]\nimage = d60.img\nmodel = FAR DISK\n"
         "[volume C]\nextent = 0 0 1048576\n"
         "[volume D]\nextent = 0 1048576 1048576\nextent = 2 0 1048576\n"
         "[volume E]\nextent = 1 0 1048576\n"
         "[volume F]\nextent = 60 0 1048576\n"
         "[volume G]\nextent = 3 0 1048576\n";
}

// Keeps the order of vars, so comparing the result checks the order of the drives as well as the
// selection.
std::vector<int32_t> DriveIds(const DiskAtaSmart& ata) {
  std::vector<int32_t> ids;
  for (const DiskSmartInfo& e : ata.vars) ids.push_back(e.PhysicalDriveId);
  return ids;
}

// Matches the device path exactly and keeps log order, so element 0 is the first such request sent
// to that drive.
std::vector<plat::IoRequestRecord> RequestsTo(const base::string16& device, uint32_t code) {
  std::vector<plat::IoRequestRecord> out;
  for (const auto& r : plat::GetIoRequestLog())
    if (r.device == device && r.controlCode == code) out.push_back(r);
  return out;
}

// Copies the half-open range [from, to) without a bounds check; v must hold at least to bytes.
std::vector<uint8_t> Bytes(const std::vector<uint8_t>& v, size_t from, size_t to) {
  return std::vector<uint8_t>(v.begin() + from, v.begin() + to);
}

TEST(EnumerationTest, ListsFixedDrivesAndMapsLetters) {
  SimMachine sim;
  sim.Load(StandardMachine(sim, "[machine]\nwindows = 10.0.19045\n"));
  DiskAtaSmart ata;
  ata.Init();

  // Positions in vars are not drive numbers: drive 1 is skipped as removable, so drive 2 is
  // vars[1] and drive 3 is vars[2].
  EXPECT_EQ(DriveIds(ata), (std::vector<int32_t>{0, 2, 3}));
  ASSERT_EQ(ata.vars.size(), 3u);
  EXPECT_EQ(Narrow(ata.vars[0].Model), "ALPHA DISK");
  EXPECT_EQ(ata.vars[0].CommandType, CMD_TYPE_PHYSICAL_DRIVE);
  EXPECT_EQ(ata.vars[0].Target, 0xA0);
  EXPECT_EQ(ata.vars[0].IsSmartCorrect, 1);
  EXPECT_EQ(ata.vars[0].IsThresholdRead, 1);
  EXPECT_EQ(ata.vars[0].PowerOnHours, 1234);
  EXPECT_EQ(Narrow(ata.vars[1].Model), "BETA DISK");
  EXPECT_EQ(ata.vars[1].IsSmartCorrect, 0);
  // Bit n stands for the letter n places after A, so C is bit 2 and D is bit 3. D is set in both
  // entries because its volume spans both drives.
  EXPECT_EQ(ata.vars[0].DriveLetterMap, (1u << 2) | (1u << 3));  // C and D
  EXPECT_EQ(ata.vars[1].DriveLetterMap, 1u << 3);                // D
  // The USB disk answers through its SAT bridge.
  EXPECT_EQ(Narrow(ata.vars[2].Model), "GAMMA USB");
  EXPECT_EQ(ata.vars[2].CommandType, CMD_TYPE_SAT);
  EXPECT_EQ(ata.vars[2].DriveLetterMap, 1u << 6);  // G

  // IDENTIFY through ATA pass-through: 40-byte header, data from byte 44.
  const auto identify = RequestsTo(kDrive0, plat::kIoctlAtaPassThrough);
  ASSERT_FALSE(identify.empty());
  const std::vector<uint8_t>& in = identify[0].input;
  ASSERT_EQ(in.size(), 44u + 512u);
  // Little-endian header fields: length 40 at byte 0, flags 2 (data in) at byte 2, transfer length
  // 0x200 = 512 at byte 8, a timeout of 2 seconds at byte 12 and data offset 44 at byte 20.
  EXPECT_EQ(Bytes(in, 0, 24), (std::vector<uint8_t>{40, 0, 2, 0, 0, 0, 0, 0, 0, 2, 0, 0,
                                                     2, 0, 0, 0, 0, 0, 0, 0, 44, 0, 0, 0}));
  // Bytes 24 to 31 are the previous task file, unused here. The current one follows, with the
  // device register 0xA0 at byte 37 and the command 0xEC at byte 38.
  EXPECT_EQ(Bytes(in, 24, 40), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0,
                                                      0, 0, 0, 0, 0, 0xA0, 0xEC, 0}));
  // The disk without S.M.A.R.T. gets IDENTIFY and nothing else.
  const auto beta = RequestsTo(kDrive2, plat::kIoctlAtaPassThrough);
  ASSERT_EQ(beta.size(), 1u);
  EXPECT_EQ(beta[0].input[38], plat::kAtaIdentifyDevice);
  // The removable stick is never asked to identify.
  EXPECT_TRUE(RequestsTo(u"\\\\.\\PhysicalDrive1", plat::kIoctlAtaPassThrough).empty());
  // Drive 60 exists in the machine, but not even a geometry query is sent to it, so neither it nor
  // its letter F turns up.
  EXPECT_TRUE(RequestsTo(u"\\\\.\\PhysicalDrive60", plat::kIoctlDiskGetDriveGeometry).empty());

  // The volume list: one record per letter of each listed disk.
  PartitionerManager manager;
  DiskAtaSmart again;
  // The test does not call Init on this second object; the records below can only appear if
  // BuildVolumeList enumerates the drives itself.
  BuildVolumeList(&again, &manager);
  // C and D of drive 0, D of drive 2 and G of drive 3. E and F belong to drives that are not
  // listed.
  ASSERT_EQ(manager.GetCount(), 4);
  std::vector<PartitionerInfo*> disk0;
  manager.GetDiskPartitions(0, disk0);
  ASSERT_EQ(disk0.size(), 2u);
  EXPECT_EQ(disk0[0]->GetName(), u"C:");
  EXPECT_EQ(disk0[0]->GetRootPath(), u"C:\\");
  // Type 5 goes with the NTFS boot sector at the start of C, type 3 with the FAT32 one at the
  // start of D.
  EXPECT_EQ(disk0[0]->GetFileSystemType(), 5);
  EXPECT_EQ(disk0[1]->GetRootPath(), u"D:\\");
  EXPECT_EQ(disk0[1]->GetFileSystemType(), 3);
  PartitionerInfo* d1 = manager.FindPartition(1, u"D:\\");
  ASSERT_NE(d1, nullptr);
  EXPECT_NE(d1, disk0[1]);
  EXPECT_EQ(d1->GetDiskIndex(), 1);
  EXPECT_EQ(manager.FindPartition(2, u"D:\\"), nullptr);
  EXPECT_EQ(manager.FindPartition(0, u"c:\\"), nullptr);
  EXPECT_EQ(manager.FindPartition(0, u"G:\\"), nullptr);
  EXPECT_EQ(manager.GetFirstDiskPartition(), disk0[0]);
  // The manager does not own its records.
  for (PartitionerInfo* v : disk0) delete v;
  delete d1;
}

TEST(EnumerationTest, RequestFormByWindowsVersion) {
  struct Case {
    const char* version;
    bool passThrough;
  } const cases[] = {
      {"windows = 5.1.2600\nservice_pack = Service Pack 1\n", false},
      {"windows = 5.1.2600\n", false},
      {"windows = 5.1.2600\nservice_pack = Service Pack 2\n", true},
      {"windows = 5.2.3790\n", true},
      {"windows = 5.0.2195\nservice_pack = Service Pack 4\n", false},
      {"windows = 6.1.7601\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    SimMachine sim;
    sim.Load(StandardMachine(sim, std::string("[machine]\n") + c.version));
    DiskAtaSmart ata;
    // Checked before Init: the flag is set when the object is built, which is why the machine is
    // loaded first.
    EXPECT_EQ(ata.AtaPassThrough, c.passThrough ? 1u : 0u);
    ata.Init();
    ASSERT_EQ(DriveIds(ata), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(ata.vars[0].IsSmartCorrect, 1);

    const auto ata16 = RequestsTo(kDrive0, plat::kIoctlAtaPassThrough);
    const auto smart = RequestsTo(kDrive0, plat::kSmartRcvDriveData);
    // The two forms exclude each other on drive 0. One stray request of the other form fails the
    // case.
    EXPECT_EQ(ata16.empty(), !c.passThrough);
    EXPECT_EQ(smart.empty(), c.passThrough);
    if (c.passThrough) {
      // READ DATA carries count 1, LBA low 1 and the signature whatever the caller asked.
      const auto read = std::find_if(ata16.begin(), ata16.end(),
                                     [](const auto& r) { return r.input[38] == 0xB0; });
      ASSERT_NE(read, ata16.end());
      // Bytes 32 to 39 are the task file: 0xD0 in the features register selects READ DATA, 0x4F
      // and 0xC2 are the signature, and 0xB0 is the S.M.A.R.T. command.
      EXPECT_EQ(Bytes(read->input, 32, 40),
                (std::vector<uint8_t>{0xD0, 1, 1, 0x4F, 0xC2, 0xA0, 0xB0, 0}));
      continue;
    }
    // SENDCMDINPARAMS of 33 bytes: buffer size, registers, drive number 0.
    ASSERT_GE(smart.size(), 2u);
    std::vector<uint8_t> identify(33, 0);
    // Byte 1 of the little-endian size, so 0x0200. The registers start at byte 4 with the
    // features, and the command is at byte 10.
    identify[1] = 0x02;  // 512
    identify[5] = 1;
    identify[6] = 1;
    identify[9] = 0xA0;
    identify[10] = 0xEC;
    EXPECT_EQ(smart[0].input, identify);
    // The S.M.A.R.T. read differs from IDENTIFY in four bytes: the features, the two signature
    // registers and the command.
    std::vector<uint8_t> readData = identify;
    readData[4] = 0xD0;
    readData[7] = 0x4F;
    readData[8] = 0xC2;
    readData[10] = 0xB0;
    EXPECT_EQ(smart[1].input, readData);
  }
}

TEST(EnumerationTest, EmptyModelOverPassThroughIsAskedAgain) {
  SimMachine sim;
  sim.Image("d0.img", kMiB);
  disktest::Block noModel = IdentifyBuilder().Build();
  // Bytes 54 to 93 are the 40-byte model field, which the builder fills by default.
  std::fill(noModel.begin() + 54, noModel.begin() + 94, 0);
  sim.Fixture("id0.bin", noModel);
  sim.Load("[machine]\nwindows = 6.1\n[drive 0]\nimage = d0.img\nidentify = id0.bin\n");
  DiskAtaSmart ata;
  ata.Init();
  EXPECT_TRUE(ata.vars.empty());
  std::vector<uint32_t> codes;
  for (const auto& r : plat::GetIoRequestLog())
    if (r.device == kDrive0 && (r.controlCode == plat::kIoctlAtaPassThrough ||
                                r.controlCode == plat::kSmartRcvDriveData))
      codes.push_back(r.controlCode);
  // The control-code form answers; the block is then refused for its empty model.
  const std::vector<uint32_t> expected = {plat::kIoctlAtaPassThrough, plat::kSmartRcvDriveData};
  EXPECT_EQ(codes, expected);
}

// Answers the SAT IDENTIFY of one USB drive and records the attempts.
class BridgeDouble : public DiskAtaSmart {
 public:
  // The attempt is recorded before the answer is decided, so refused ones are counted too. On a
  // refusal the buffer stays untouched; on success it must have room for a whole IDENTIFY block.
  bool DoIdentifyDeviceSat(int32_t drive, uint8_t target, uint8_t* buffer,
                           int32_t commandType) override {
    attempts.push_back({drive, target, commandType});
    if (drive != answeringDrive || commandType != answeringType) return false;
    const disktest::Block block =
        IdentifyBuilder().Model("GAMMA USB").Word(76, 0x0006).Build();
    std::copy(block.begin(), block.end(), buffer);
    return true;
  }
  struct Attempt {
    int32_t drive;
    uint8_t target;
    int32_t type;
    // EXPECT_EQ on the attempt vectors needs this comparison.
    bool operator==(const Attempt&) const = default;
  };
  std::vector<Attempt> attempts;
  int32_t answeringDrive = 3;
  int32_t answeringType = CMD_TYPE_SAT;
};

// Each enabled family is tried on target 0xA0 before the round is repeated on 0xB0, and the first
// answer ends the search. In the attempt lists 4 is the SAT type and 9 the JMicron type.
TEST(EnumerationTest, UsbLadder) {
  SimMachine sim;
  sim.Load(StandardMachine(sim, "[machine]\n"));
  using A = BridgeDouble::Attempt;
  struct Case {
    const char* name;
    uint32_t sat, jmicron;
    int32_t answeringType;
    std::vector<A> attempts;
    bool listed;
  } const cases[] = {
      {"SAT bridge", 1, 0, CMD_TYPE_SAT, {{3, 0xA0, 4}}, true},
      {"JMicron bridge with SAT off", 0, 1, CMD_TYPE_JMICRON, {{3, 0xA0, 9}}, true},
      {"nothing answers", 1, 1, CMD_TYPE_CYPRESS, {{3, 0xA0, 4}, {3, 0xA0, 9}, {3, 0xB0, 4},
                                                   {3, 0xB0, 9}}, false},
      {"every family off", 0, 0, CMD_TYPE_SAT, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BridgeDouble ata;
    // The family switches have to be set before Init, which decides from them what to try. A
    // family that is off is not asked even if the double would answer, as the last case shows.
    ata.UsbSatEnabled = c.sat;
    ata.UsbJMicronEnabled = c.jmicron;
    ata.answeringType = c.answeringType;
    ata.Init();
    EXPECT_EQ(ata.attempts, c.attempts);
    if (!c.listed) {
      EXPECT_EQ(DriveIds(ata), (std::vector<int32_t>{0, 2}));
      continue;
    }
    ASSERT_EQ(DriveIds(ata), (std::vector<int32_t>{0, 2, 3}));
    const DiskSmartInfo& usb = ata.vars[2];
    EXPECT_EQ(Narrow(usb.Interface), "USB (Serial ATA)");
    EXPECT_EQ(usb.CommandType, c.answeringType);
    EXPECT_EQ(usb.Target, 0xA0);
    EXPECT_EQ(usb.DriveLetterMap, 1u << 6);  // G
  }
}

TEST(EnumerationTest, DefaultsTakeTheSatBridgeOnly) {
  SimMachine sim;
  sim.Load(StandardMachine(sim, "[machine]\n"));
  DiskAtaSmart ata;
  EXPECT_EQ(ata.UsbSatEnabled, 1u);
  EXPECT_EQ(ata.UsbJMicronEnabled + ata.UsbSunplusEnabled + ata.UsbCypressEnabled +
                ata.UsbLogitec1Enabled + ata.UsbLogitec2Enabled + ata.UsbNvmeJMicronEnabled +
                ata.UsbNvmeASMediaEnabled,
            0u);
  ata.Init();
  EXPECT_EQ(DriveIds(ata), (std::vector<int32_t>{0, 2, 3}));
}

TEST(EnumerationTest, SwappedAnswerIsRepaired) {
  SimMachine sim;
  sim.Image("d0.img", kMiB);
  // A drive that stores its texts without the ATA byte swap.
  IdentifyBuilder id;
  // RawField stores the bytes as given. The usual swap of each byte pair would read the start "WDC
  // WD" as "DW CDW" and the firmware "05.01D05" as "500.D150".
  id.RawField(54, "WDC WD5000AAKS-00V1A0                   ");
  id.RawField(20, "WD-WCAWF1234567     ");
  id.RawField(46, "05.01D05");
  sim.Fixture("id0.bin", id.Build());
  sim.Load("[machine]\n[drive 0]\nimage = d0.img\nidentify = id0.bin\n");
  DiskAtaSmart ata;
  ata.Init();
  ASSERT_EQ(ata.vars.size(), 1u);
  EXPECT_EQ(Narrow(ata.vars[0].Model), "WDC WD5000AAKS-00V1A0");
  EXPECT_EQ(Narrow(ata.vars[0].SerialNumber), "WD-WCAWF1234567");
  EXPECT_EQ(Narrow(ata.vars[0].FirmwareRev), "05.01D05");
}

TEST(EnumerationTest, ChangeFlagAndKnownDrives) {
  SimMachine sim;
  sim.Load(StandardMachine(sim, "[machine]\n"));
  DiskAtaSmart ata;
  // Starts at a value that Init does not report in this test, so the first check proves that the
  // flag was written.
  int32_t changed = -1;
  ata.Init(&changed);
  EXPECT_EQ(changed, 1);  // from no disks to three
  ata.Init(&changed);
  EXPECT_EQ(changed, 0);

  // With the log emptied, the next check sees just what GetDiskInfo sends. Drive 0 is already
  // listed, so the call returns false without touching the device.
  plat::ClearIoRequestLog();
  EXPECT_FALSE(ata.GetDiskInfo(0, DiskAtaSmart::kInterfaceDefault, 0, 0));
  EXPECT_TRUE(plat::GetIoRequestLog().empty());

  // The image and fixture registered by StandardMachine remain usable after another Load. Drives 2
  // and 3 are gone from this description, and the new Init must drop their entries.
  sim.Load("[machine]\n[drive 0]\nimage = d0.img\nidentify = id0.bin\n");
  ata.Init(&changed);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(DriveIds(ata), (std::vector<int32_t>{0}));
}

TEST(EnumerationTest, VolumeOverFourDisksGetsNoLetter) {
  SimMachine sim;
  std::string description = "[machine]\n";
  // The serials differ so that these otherwise alike drives are not taken for duplicates of each
  // other.
  for (int n = 0; n < 4; ++n) {
    const std::string image = "d" + std::to_string(n) + ".img";
    sim.Image(image, kMiB);
    description += "[drive " + std::to_string(n) + "]\nimage = " + image + "\nserial = S" +
                   std::to_string(n) + "\n";
  }
  description += "[volume H]\n";
  for (int n = 0; n < 4; ++n) description += "extent = " + std::to_string(n) + " 0 4096\n";
  description += "[volume I]\nextent = 1 4096 4096\nextent = 3 4096 4096\n";
  sim.Load(description);
  DiskAtaSmart ata;
  ata.Init();
  ASSERT_EQ(ata.vars.size(), 4u);
  const uint32_t i = 1u << 8;
  EXPECT_EQ(ata.vars[0].DriveLetterMap, 0u);
  EXPECT_EQ(ata.vars[1].DriveLetterMap, i);
  EXPECT_EQ(ata.vars[2].DriveLetterMap, 0u);
  EXPECT_EQ(ata.vars[3].DriveLetterMap, i);
}

}  // namespace
