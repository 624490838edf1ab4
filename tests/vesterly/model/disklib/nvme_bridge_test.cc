/*
 * Checks how NVMe drives behind USB bridges are read: health log to attribute rows, PCIe link
 * texts, and the pass-through requests that DiskAtaSmart sends to JMicron and ASMedia bridges. The
 * request tests load a simulated machine, make one call, then compare the logged ioctl input with
 * the expected bytes. That log keeps growing across calls, so it is cleared before a call whose
 * requests are to be counted. The last two tests settle which replies count as no answer: echoes,
 * zeros, short transfers and refusals.
 */
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "disk_test_util.h"
#include "gtest/gtest.h"
#include "model/disklib/DiskAtaSmart.h"
#include "model/disklib/NvmeBridgeRequests.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/simulated_machine.h"

namespace {

using disktest::HealthLogBuilder;
using disktest::Narrow;
using disktest::LoggedRequests;
using disktest::SimMachine;
using disktest::U32At;

using Bytes = std::vector<uint8_t>;

Bytes Raw(const SmartAttribute& a) { return Bytes(a.RawValue, a.RawValue + 6); }

// There is no bounds check, so from + length must not exceed the size. Callers that slice a
// request assert its total size first.
Bytes Slice(const Bytes& v, size_t from, size_t length) {
  return Bytes(v.begin() + from, v.begin() + from + length);
}

TEST(NvmeBridgeTest, HealthLogRows) {
  disktest::Block log{};
  // Since 7 is odd, the pattern repeats only after 256 bytes, so a row read from a wrong nearby
  // offset shows up. Offset 3 holds 24 and offset 32 holds 227.
  for (size_t i = 0; i < log.size(); ++i) log[i] = static_cast<uint8_t>(i * 7 + 3);
  std::array<SmartAttribute, 30> rows{};
  rows[15].Id = 99;  // slots past the 15 rows stay as they are
  NvmeHealthLogToAttributes(log.data(), log.size(), rows.data());

  // Row id, log offset and length of its raw value.
  const struct {
    // Ids are not listed because they equal the index plus 1. The counters from offset 32 on lie
    // 16 bytes apart, but a raw value has room for just their first six bytes.
    size_t offset, length;
  } kRows[15] = {{0, 1},  {1, 2},  {3, 1},   {4, 1},   {5, 1},   {32, 6},  {48, 6}, {64, 6},
                 {80, 6}, {96, 6}, {112, 6}, {128, 6}, {144, 6}, {160, 6}, {176, 6}};
  for (size_t i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    // Starts as zeros, so a row with a one-byte source must also have zeros in its other five
    // bytes.
    Bytes expected(6, 0);
    std::copy_n(log.begin() + kRows[i].offset, kRows[i].length, expected.begin());
    EXPECT_EQ(rows[i].Id, i + 1);
    EXPECT_EQ(Raw(rows[i]), expected);
    EXPECT_EQ(rows[i].StatusFlags, 0);
    EXPECT_EQ(rows[i].CurrentValue, 0);
    EXPECT_EQ(rows[i].WorstValue, 0);
    EXPECT_EQ(rows[i].Reserved, 0);
  }
  EXPECT_EQ(rows[15].Id, 99);

  // The examples: a 315 K temperature, a data-units-read counter.
  disktest::Block small = HealthLogBuilder().Kelvin(0x013B).Build();
  // Bytes 32 to 39 become 8, 7, 6, 5, 4, 3, 2, 1. The raw value keeps the first six, so 2 and 1
  // are dropped.
  for (uint8_t b = 0; b < 8; ++b) small[32 + b] = static_cast<uint8_t>(8 - b);
  NvmeHealthLogToAttributes(small.data(), small.size(), rows.data());
  EXPECT_EQ(Raw(rows[1]), (Bytes{0x3B, 0x01, 0, 0, 0, 0}));
  EXPECT_EQ(Raw(rows[5]), (Bytes{8, 7, 6, 5, 4, 3}));

  // A log cut short gives zeros where it has no bytes.
  NvmeHealthLogToAttributes(log.data(), 60, rows.data());
  // With 60 bytes, the row at 48 ends at 54 and is still whole, while the row at 64 begins past
  // the end.
  EXPECT_EQ(Raw(rows[6]), Slice(Bytes(log.begin(), log.end()), 48, 6));
  EXPECT_EQ(Raw(rows[7]), Bytes(6, 0));
}

TEST(NvmeBridgeTest, LinkTexts) {
  EXPECT_EQ(Narrow(FormatPcieLinkText(3, 4)), "PCIe 3.0 x4");
  EXPECT_EQ(Narrow(FormatPcieLinkText(3, 0)), "----");
  EXPECT_EQ(Narrow(FormatPcieLinkText(0, 4)), "----");
  base::string16 current, max;
  plat::PcieLinkInfo link;
  link.maxSpeed = 4;
  link.maxWidth = 16;
  // Current and maximum differ in both speed and width, so swapped outputs or mixed fields would
  // fail.
  link.currentSpeed = 1;
  link.currentWidth = 8;
  SetPcieLinkTexts(&current, &max, link);
  EXPECT_EQ(Narrow(max), "PCIe 4.0 x16");
  EXPECT_EQ(Narrow(current), "PCIe 1.0 x8");
  SetPcieLinkTexts(&current, &max, plat::PcieLinkInfo());
  EXPECT_EQ(Narrow(max), "----");
  EXPECT_EQ(Narrow(current), "----");
}

// The two steps of the JMicron bridge and the one request of the ASMedia
// bridge, as sent.
TEST(NvmeBridgeTest, RequestsAsSent) {
  SimMachine sim;
  disktest::LoadUsbBridgeMachine(sim);
  DiskAtaSmart ata;
  std::array<uint8_t, 512> identify{};

  ASSERT_TRUE(ata.DoIdentifyDeviceNVMeJMicron(identify.data(), 2));
  EXPECT_EQ(identify[24], 'J');
  auto sent = LoggedRequests(plat::kIoctlScsiPassThrough);
  ASSERT_EQ(sent.size(), 2u);
  // Step 0 sends the request block and step 1 reads the reply, which is why the direction byte at
  // offset 8 equals the step. The 44-byte header is followed by 24 sense bytes, so data starts at
  // 68 and 512 data bytes end the request at 580.
  for (size_t step = 0; step < 2; ++step) {
    SCOPED_TRACE(step);
    const Bytes& in = sent[step].input;
    ASSERT_EQ(in.size(), 580u);
    EXPECT_EQ(Slice(in, 0, 12), (Bytes{44, 0, 0, 0, 0, 0, 12, 24, uint8_t(step), 0, 0, 0}));
    EXPECT_EQ(U32At(in, 12), 512u);
    EXPECT_EQ(U32At(in, 16), 2u);
    EXPECT_EQ(U32At(in, 20), 68u);
    EXPECT_EQ(U32At(in, 24), 44u);
    EXPECT_EQ(Slice(in, 28, 16),
              (Bytes{0xA1, uint8_t(step ? 0x82 : 0x80), 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  }
  Bytes block(512, 0);
  std::copy_n("NVME", 4, block.begin());
  block[8] = 0x06;
  block[48] = 0x01;
  EXPECT_EQ(Slice(sent[0].input, 68, 512), block);

  plat::ClearIoRequestLog();
  DiskSmartInfo entry;
  ASSERT_TRUE(ata.GetSmartAttributeNVMeJMicron(2, entry));
  EXPECT_EQ(entry.SmartReadData[1], 0x3B);  // 315 K
  sent = LoggedRequests(plat::kIoctlScsiPassThrough);
  ASSERT_EQ(sent.size(), 2u);
  // Rebuilt from zeros because the whole block is compared: a byte left from the identify request
  // would count as a difference.
  block.assign(512, 0);
  std::copy_n("NVME", 4, block.begin());
  block[8] = 0x02;
  block[10] = 0x56;
  std::fill_n(block.begin() + 12, 4, 0xFF);
  block[33] = 0x40;
  block[34] = 0x7A;
  block[48] = 0x02;
  block[50] = 0x7F;
  EXPECT_EQ(Slice(sent[0].input, 68, 512), block);
  // The buffer is cleared before the second step.
  EXPECT_EQ(Slice(sent[1].input, 68, 512), Bytes(512, 0));

  const struct {
    bool log;
    // The size is the data offset 80 plus the transfer: 80 + 4096 = 4176 and 80 + 512 = 592.
    // Identify transfers 4096 bytes although the caller's buffer holds 512.
    size_t size;
    uint32_t transfer;
    Bytes cdb;
  } asmedia[] = {
      {false, 4176, 4096, {0xE6, 0x06, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {true, 592, 512, {0xE6, 0x02, 0, 0x02, 0, 0, 0, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : asmedia) {
    SCOPED_TRACE(c.size);
    plat::ClearIoRequestLog();
    if (c.log) {
      DiskSmartInfo e;
      ASSERT_TRUE(ata.GetSmartAttributeNVMeASMedia(3, e));
      EXPECT_EQ(e.SmartReadData[3], 10);  // spare
    } else {
      ASSERT_TRUE(ata.DoIdentifyDeviceNVMeASMedia(identify.data(), 3));
      EXPECT_EQ(identify[24], 'A');
    }
    sent = LoggedRequests(plat::kIoctlScsiPassThrough);
    ASSERT_EQ(sent.size(), 1u);
    const Bytes& in = sent[0].input;
    ASSERT_EQ(in.size(), c.size);
    // A single reading request, with direction 1 and no block sent ahead. Here the sense bytes
    // start at 48 and the data at 80, not at 44 and 68 as for the other bridge.
    EXPECT_EQ(Slice(in, 0, 12), (Bytes{44, 0, 0, 0, 0, 0, 16, 24, 1, 0, 0, 0}));
    EXPECT_EQ(U32At(in, 12), c.transfer);
    EXPECT_EQ(U32At(in, 16), 2u);
    EXPECT_EQ(U32At(in, 20), 80u);
    EXPECT_EQ(U32At(in, 24), 48u);
    EXPECT_EQ(Slice(in, 28, 16), c.cdb);
  }
}

TEST(NvmeBridgeTest, EchoesZerosAndWrongFamiliesAreNoAnswer) {
  SimMachine sim;
  disktest::LoadUsbBridgeMachine(sim);
  DiskAtaSmart ata;
  std::array<uint8_t, 512> buffer;
  buffer.fill(0xEE);
  // Drive 5 hands the identify request block back (byte sum 317).
  EXPECT_FALSE(ata.DoIdentifyDeviceNVMeJMicron(buffer.data(), 5));
  // The buffer held 0xEE before, so zeros prove that a rejected echo is wiped. The sum 317 is 310
  // for the letters NVME plus the 6 and the 1 in the block.
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));
  // Each NVMe bridge refuses the other's requests; a SAT bridge refuses both.
  EXPECT_FALSE(ata.DoIdentifyDeviceNVMeASMedia(buffer.data(), 2));
  EXPECT_FALSE(ata.DoIdentifyDeviceNVMeJMicron(buffer.data(), 3));
  EXPECT_FALSE(ata.DoIdentifyDeviceNVMeJMicron(buffer.data(), 0));
  EXPECT_FALSE(ata.DoIdentifyDeviceNVMeASMedia(buffer.data(), 0));
  DiskSmartInfo entry;
  entry.SmartReadData.fill(0x11);
  EXPECT_FALSE(ata.GetSmartAttributeNVMeASMedia(2, entry));
  EXPECT_FALSE(ata.GetSmartAttributeNVMeJMicron(0, entry));
  EXPECT_EQ(entry.SmartReadData[0], 0x11);  // a failed read keeps the log
}

TEST(NvmeBridgeTest, ShortOrEmptyRepliesAreNoAnswer) {
  // Whole, one byte short, and 512 short. The last leaves nothing of a 512-byte transfer but still
  // 3584 bytes of a 4096-byte one, and both must be refused.
  for (uint32_t missing : {0u, 1u, 512u}) {
    for (bool zeros : {false, true}) {
      SCOPED_TRACE(testing::Message() << missing << " bytes missing, zeros " << zeros);
      disktest::ScriptedMachine machine([=](plat::ScsiCommand& c) {
        c.transferred = c.length - std::min(missing, c.length);
        if (c.direction == plat::kScsiDataIn)
          std::fill_n(c.data, c.transferred, zeros ? 0x00 : 0x21);
      });
      DiskAtaSmart ata;
      // A reply counts when it is complete and holds something other than zeros; either defect
      // alone makes all four calls fail.
      const bool answers = missing == 0 && !zeros;
      std::array<uint8_t, 512> buffer{};
      EXPECT_EQ(ata.DoIdentifyDeviceNVMeJMicron(buffer.data(), 0), answers);
      EXPECT_EQ(ata.DoIdentifyDeviceNVMeASMedia(buffer.data(), 0), answers);
      DiskSmartInfo entry;
      EXPECT_EQ(ata.GetSmartAttributeNVMeJMicron(0, entry), answers);
      EXPECT_EQ(ata.GetSmartAttributeNVMeASMedia(0, entry), answers);
      EXPECT_EQ(entry.SmartReadData[511], answers ? 0x21 : 0x00);
    }
  }
}

}  // namespace
