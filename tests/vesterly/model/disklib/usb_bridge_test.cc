/*
 * Runs the USB-bridge requests of DiskAtaSmart against simulated drives and compares what goes out
 * and what comes back. LoadBridgeDrive sets up a drive behind a named bridge, Send turns a request
 * name into the matching DiskAtaSmart call, and the logged pass-through input is then compared
 * byte by byte with a table. The remaining tests cover the replies: a bridge asked in a foreign
 * command family, an unsupported command type, an all-zero answer, and a short or rejected
 * transfer, for which ScriptedMachine stands in for the drive.
 */
#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "disk_test_util.h"
#include "gtest/gtest.h"
#include "model/disklib/DiskAtaSmart.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/simulated_machine.h"

namespace {

using disktest::IdentifyBuilder;
using disktest::LoggedRequests;
using disktest::SimMachine;
using disktest::U32At;
using disktest::SmartBuilder;
using disktest::ThresholdBuilder;

// Differs from the 0xA0 that the other tests pass, so a target byte fixed in the code would show
// up in the block comparison.
constexpr uint8_t kTarget = 0xB0;
constexpr uint8_t kSubcommand = 0x42;
constexpr uint8_t kCount = 0x80;

// The command block of every family and request. T is the target byte, F the
// SET FEATURES subcommand, C its count.
struct BlockCase {
  int32_t type;
  const char* bridge;
  const char* request;
  const char* block;
};
// Keep the rows of one bridge together: the test reloads the machine and resets the entry whenever
// the bridge name changes. With the constants above, the "set features" row of "sat" reads A1 06
// 0E 42 80 00 00 00 B0 EF 00 00.
const BlockCase kBlocks[] = {
    {4, "sat", "identify", "A1 08 0E 00 01 00 00 00 T EC 00 00"},
    {4, "sat", "read data", "A1 08 0E D0 01 01 4F C2 T B0 00 00"},
    {4, "sat", "read thresholds", "A1 08 0E D1 01 01 4F C2 T B0 00 00"},
    {4, "sat", "enable", "A1 06 0E D8 00 01 4F C2 T B0 00 00"},
    {4, "sat", "set features", "A1 06 0E F C 00 00 00 T EF 00 00"},
    {5, "sunplus", "identify", "F8 00 22 10 01 00 01 00 00 00 T EC"},
    {5, "sunplus", "read data", "F8 00 22 10 01 D0 01 00 4F C2 T B0"},
    {5, "sunplus", "read thresholds", "F8 00 22 10 01 D1 01 01 4F C2 T B0"},
    {5, "sunplus", "enable", "F8 00 22 10 01 D8 01 00 4F C2 T B0"},
    {5, "sunplus", "set features", "F8 00 22 10 01 F C 00 00 00 T EF"},
    {7, "logitec1", "identify", "E0 00 00 00 00 00 00 T EC 4C"},
    {7, "logitec1", "read data", "E0 00 D0 00 00 4F C2 T B0 4C"},
    {7, "logitec1", "read thresholds", "E0 00 D1 00 00 4F C2 T B0 4C"},
    {7, "logitec1", "enable", "E0 00 D8 00 00 4F C2 T B0 4C"},
    {7, "logitec1", "set features", "E0 00 F C 00 00 00 T EF 4C"},
    {8, "logitec2", "identify", "D8 15 00 00 06 7B 00 00 02 00 01 00 00 00 T EC"},
    {8, "logitec2", "read data", "D8 15 00 D0 06 7B 00 00 02 00 01 00 4F C2 T B0"},
    {8, "logitec2", "read thresholds", "D8 15 00 D1 06 7B 00 00 02 00 01 01 4F C2 T B0"},
    {8, "logitec2", "enable", "D8 15 00 D8 06 7B 00 00 02 00 01 00 4F C2 T B0"},
    {8, "logitec2", "set features", "D8 15 00 F 06 7B 00 00 00 00 C 00 00 00 T EF"},
    {9, "jmicron", "identify", "DF 10 00 02 00 00 01 00 00 00 T EC"},
    {9, "jmicron", "read data", "DF 10 00 02 00 D0 01 01 4F C2 T B0"},
    {9, "jmicron", "read thresholds", "DF 10 00 02 00 D1 01 01 4F C2 T B0"},
    {9, "jmicron", "enable", "DF 10 00 02 00 D8 01 01 4F C2 T B0"},
    {9, "jmicron", "set features", "DF 10 00 02 00 F C 00 00 00 T EF"},
    {10, "cypress", "identify", "24 24 00 BE 01 00 00 01 00 00 00 T EC 00 00 00"},
    {10, "cypress", "read data", "24 24 00 BE 01 00 D0 00 00 4F C2 T B0 00 00 00"},
    {10, "cypress", "read thresholds", "24 24 00 BE 01 00 D1 00 00 4F C2 T B0 00 00 00"},
    {10, "cypress", "enable", "24 24 00 BE 00 00 D8 00 00 4F C2 T B0 00 00 00"},
    {10, "cypress", "set features", "24 24 00 BE 00 00 F C 00 00 00 T EF 00 00 00"},
};

// Tokens are separated by blanks and read as hexadecimal, except for the three placeholders.
std::vector<uint8_t> ParseBlock(const std::string& text) {
  std::istringstream in(text);
  std::vector<uint8_t> out;
  for (std::string token; in >> token;) {
    // The letters must be tested before the hex conversion, because F and C are hex digits too: a
    // lone "F" means 0x42 here, while the byte 15 has to be written "0F".
    if (token == "T") out.push_back(kTarget);
    else if (token == "F") out.push_back(kSubcommand);
    else if (token == "C") out.push_back(kCount);
    else out.push_back(static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
  }
  return out;
}

// A USB drive behind a bridge of |bridge| with IDENTIFY and S.M.A.R.T. fixtures.
void LoadBridgeDrive(SimMachine& sim, const std::string& bridge) {
  sim.Image("d.img", 1 << 20);
  // Later checks rest on these values: the model's first letter, the two attributes, and the
  // threshold 36 of attribute 5.
  sim.Fixture("id.bin", IdentifyBuilder().Smart().Model("BRIDGED").Build());
  sim.Fixture("data.bin", SmartBuilder().Attr(5, 100, 100, 0).Attr(194, 100, 100, 30).Build());
  sim.Fixture("thr.bin", ThresholdBuilder().Add(5, 36).Build());
  sim.Load("[machine]\n[drive 0]\nimage = d.img\nbus = usb\nbridge = " + bridge +
           "\nidentify = id.bin\nsmart_data = data.bin\nsmart_thresholds = thr.bin\n");
}

// Sends |request| of |type|; true when the bridge accepted it.
bool Send(DiskAtaSmart& ata, DiskSmartInfo& entry, int32_t type, const std::string& request) {
  // The identify data is dropped here, since the caller looks only at the result and the logged
  // request.
  if (request == "identify") {
    std::array<uint8_t, 512> buffer{};
    return ata.DoIdentifyDeviceSat(0, kTarget, buffer.data(), type);
  }
  // The two reads get no |type|; they take the family from entry.CommandType, which the caller
  // must have set.
  if (request == "read data") return ata.GetSmartAttributeSat(0, kTarget, entry);
  if (request == "read thresholds") return ata.GetSmartThresholdSat(0, kTarget, entry);
  if (request == "enable") return ata.ControlSmartStatusSat(0, kTarget, type) != 0;
  // Whatever name is left is sent as SET FEATURES, so a misspelt request in the table shows up as
  // a wrong block.
  return ata.SendSetFeaturesSat(0, kTarget, kSubcommand, kCount, type) != 0;
}

TEST(UsbBridgeTest, EveryCommandBlockAsListed) {
  SimMachine sim;
  std::string loaded;
  DiskAtaSmart ata;
  DiskSmartInfo entry;
  for (const BlockCase& c : kBlocks) {
    SCOPED_TRACE(std::string(c.bridge) + " " + c.request);
    // The entry lives as long as its bridge, so that the data read and the threshold read of one
    // bridge fill the same entry.
    if (loaded != c.bridge) {
      LoadBridgeDrive(sim, c.bridge);
      loaded = c.bridge;
      entry = DiskSmartInfo();
      entry.CommandType = c.type;
    }
    // Emptying the log before each request lets the size check below prove that one call sends
    // exactly one pass-through request.
    plat::ClearIoRequestLog();
    EXPECT_TRUE(Send(ata, entry, c.type, c.request));

    const auto sent = LoggedRequests(plat::kIoctlScsiPassThrough);
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<uint8_t>& in = sent[0].input;
    // 28 bytes of header and a command field of 16 bytes, whatever length the block itself has.
    ASSERT_EQ(in.size(), 44u);
    const std::vector<uint8_t> block = ParseBlock(c.block);
    // Only these three requests expect a sector back; "enable" and "set features" must announce a
    // data length of 0.
    const bool data = std::string(c.request).find("read") == 0 || c.request == std::string("identify");
    EXPECT_EQ(in[0] | (in[1] << 8), 44);
    EXPECT_EQ(in[2] | in[3] | in[4] | in[5], 0);  // status, path, target, LUN
    EXPECT_EQ(in[6], block.size());                // command block length
    EXPECT_EQ(in[7], 24);                          // sense length
    EXPECT_EQ(in[8], 1);                           // data in, also without data
    EXPECT_EQ(U32At(in, 12), data ? 512u : 0u);
    EXPECT_EQ(U32At(in, 16), 2u);   // seconds
    // The 24 sense bytes at offset 48 end at 72, so they do not reach into the data at 80.
    EXPECT_EQ(U32At(in, 20), 80u);  // data area
    EXPECT_EQ(U32At(in, 24), 48u);  // sense area
    std::vector<uint8_t> cdb(in.begin() + 28, in.begin() + 28 + block.size());
    EXPECT_EQ(cdb, block);
    // The rest of the command field must be zero: six bytes after a block of 10, four after one of
    // 12, none after one of 16.
    EXPECT_TRUE(std::all_of(in.begin() + 28 + block.size(), in.end(),
                            [](uint8_t b) { return b == 0; }));
  }
  // The entry left over is that of the last bridge in the table. Its counts prove that the reads
  // also stored their data: attributes 5 and 194, and 36 as the threshold in the first slot.
  EXPECT_EQ(entry.AttributeCount, 2u);
  EXPECT_EQ(entry.Threshold[0].ThresholdValue, 36);
}

// Tries all 36 pairs of bridge and family; only the six matching ones may succeed.
TEST(UsbBridgeTest, ABridgeTakesOnlyItsOwnFamily) {
  const std::pair<const char*, int32_t> kBridges[] = {
      {"sat", 4}, {"sunplus", 5}, {"logitec1", 7}, {"logitec2", 8}, {"jmicron", 9}, {"cypress", 10}};
  for (const auto& [bridge, own] : kBridges) {
    SimMachine sim;
    LoadBridgeDrive(sim, bridge);
    DiskAtaSmart ata;
    for (const auto& [other, type] : kBridges) {
      SCOPED_TRACE(std::string(bridge) + " asked as " + other);
      std::array<uint8_t, 512> buffer;
      // A filler other than zero shows that a refused request really clears the buffer rather than
      // leaving it alone.
      buffer.fill(0xEE);
      const bool ok = ata.DoIdentifyDeviceSat(0, 0xA0, buffer.data(), type);
      EXPECT_EQ(ok, type == own);
      // The model starts at byte 54 of the identify data with the two characters of each word
      // swapped, so 'R' is at 54 and 'B' at 55.
      if (ok) EXPECT_EQ(buffer[55], 'B');  // "BRIDGED", bytes swapped
      else EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));
    }
  }
}

TEST(UsbBridgeTest, OtherCommandTypesSendNothing) {
  SimMachine sim;
  LoadBridgeDrive(sim, "sat");
  DiskAtaSmart ata;
  // Values around and between the six supported families, such as 6 between 5 and 7, plus a
  // negative one.
  for (int32_t type : {0, 1, 6, 11, 18, 19, -1}) {
    SCOPED_TRACE(type);
    DiskSmartInfo entry;
    entry.CommandType = type;
    std::array<uint8_t, 512> buffer{};
    EXPECT_FALSE(ata.DoIdentifyDeviceSat(0, 0xA0, buffer.data(), type));
    EXPECT_FALSE(ata.GetSmartAttributeSat(0, 0xA0, entry));
    EXPECT_FALSE(ata.GetSmartThresholdSat(0, 0xA0, entry));
    EXPECT_EQ(ata.ControlSmartStatusSat(0, 0xA0, type), 0);
    EXPECT_EQ(ata.SendSetFeaturesSat(0, 0xA0, 0x42, 0x80, type), 0);
  }
  // A null buffer is refused even for a supported type, and before anything is sent, as the log
  // check that follows also covers this call.
  EXPECT_FALSE(ata.DoIdentifyDeviceSat(0, 0xA0, nullptr, CMD_TYPE_SAT));
  EXPECT_TRUE(LoggedRequests(plat::kIoctlScsiPassThrough).empty());
}

TEST(UsbBridgeTest, AZeroAnswerIsNoAnswer) {
  SimMachine sim;
  sim.Image("d.img", 1 << 20);
  sim.Fixture("id.bin", IdentifyBuilder().Smart().Build());
  sim.Fixture("zero.bin", disktest::Block{});
  // Drive 0 answers identify with zeros; drive 1 identifies properly but has a zero attribute
  // block, so each failure is met on its own.
  sim.Load("[machine]\n[drive 0]\nimage = d.img\nbus = usb\nidentify = zero.bin\n"
           "[drive 1]\nimage = d.img\nbus = usb\nidentify = id.bin\nsmart_data = zero.bin\n");
  DiskAtaSmart ata;
  std::array<uint8_t, 512> buffer;
  buffer.fill(0xEE);
  EXPECT_FALSE(ata.DoIdentifyDeviceSat(0, 0xA0, buffer.data(), CMD_TYPE_SAT));
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));

  // A zero attribute block leaves the entry's blocks as they were.
  DiskSmartInfo entry;
  entry.CommandType = CMD_TYPE_SAT;
  // A marker that copying the zero block into the entry would overwrite.
  entry.SmartReadData.fill(0x11);
  EXPECT_FALSE(ata.GetSmartAttributeSat(1, 0xA0, entry));
  EXPECT_EQ(entry.SmartReadData[100], 0x11);
}

// A bridge that answers every data request with |transferred| bytes of 0x5A
// and the given SCSI status.
disktest::ScriptedMachine::Answer Answering(uint32_t transferred, uint8_t status) {
  // Captures by value, because the answer is called after this function has returned.
  return [=](plat::ScsiCommand& c) {
    c.status = status;
    // Held to the length asked for, so the fill stays inside the caller's buffer and a request
    // without data transfers 0 bytes.
    c.transferred = std::min(transferred, c.length);
    if (c.direction == plat::kScsiDataIn) std::fill_n(c.data, c.transferred, 0x5A);
  };
}

// Reads are judged by the byte count and control requests by the status: 511 bytes with a good
// status fail the read but not the control request.
TEST(UsbBridgeTest, OnlyAWholeReplyCounts) {
  struct Case {
    uint32_t transferred;
    uint8_t status;
    bool read;
    bool control;
  } const cases[] = {
      {512, plat::kScsiStatusGood, true, true},
      {511, plat::kScsiStatusGood, false, true},
      {0, plat::kScsiStatusGood, false, true},
      // A rejected block: the data read needs its length, the control request its status.
      {512, plat::kScsiStatusCheckCondition, true, false},
      {0, plat::kScsiStatusCheckCondition, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.transferred << " bytes, status " << int(c.status));
    disktest::ScriptedMachine machine(Answering(c.transferred, c.status));
    DiskAtaSmart ata;
    std::array<uint8_t, 512> buffer;
    buffer.fill(0xEE);
    EXPECT_EQ(ata.DoIdentifyDeviceSat(0, 0xA0, buffer.data(), CMD_TYPE_CYPRESS), c.read);
    // The last byte tells the outcomes apart: 0x5A after a whole reply, 0 after a failed read, and
    // 0xEE if the buffer had not been touched.
    EXPECT_EQ(buffer[511], c.read ? 0x5A : 0x00);
    EXPECT_EQ(ata.ControlSmartStatusSat(0, 0xA0, CMD_TYPE_CYPRESS), c.control ? 1 : 0);
    EXPECT_EQ(ata.SendSetFeaturesSat(0, 0xA0, 0x05, 0x80, CMD_TYPE_CYPRESS), c.control ? 1 : 0);
  }
}

}  // namespace
