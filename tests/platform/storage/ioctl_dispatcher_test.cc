/*
 * Sends device control requests to simulated drives and volumes and checks the answers field by
 * field. The fixture writes a machine description with its images and fixture files to a temporary
 * directory and makes it current through a MachineScope; tests then open devices by their Windows
 * names. SmartIn, AtaIn and ScsiIn build the requests. Send passes them with separate input and
 * output buffers, while the pass-through tests also call DeviceIoControl with one buffer for both
 * directions. A request can fail as a call, with a code from GetLastError, or succeed as a call
 * and carry a SCSI refusal in its status byte.
 */
#include <cstring>
#include <numeric>

#include "base/le_bytes.h"
#include "gtest/gtest.h"
#include "platform/storage/device_io.h"
#include "platform/storage/ioctl_codes.h"
#include "platform/storage/ioctl_layouts.h"
#include "platform/storage/simulated_machine.h"
#include "storage_test_util.h"

namespace plat {
namespace {

using storage_test::kMiB;
using Bytes = std::vector<uint8_t>;

// A read past the end records a failure and yields 0, so the test goes on and reports its other
// mismatches too.
uint32_t U32At(const Bytes& b, size_t at) {
  uint32_t v = 0;
  EXPECT_TRUE(base::LeReader(b.data(), b.size()).U32(at, &v)) << at;
  return v;
}

uint64_t U64At(const Bytes& b, size_t at) {
  uint64_t v = 0;
  EXPECT_TRUE(base::LeReader(b.data(), b.size()).U64(at, &v)) << at;
  return v;
}

// Takes the position of the field that holds the offset, not the position of the text. An offset
// of 0 means that the device gives no such string.
std::string TextAt(const Bytes& b, size_t offsetField) {
  const uint32_t at = U32At(b, offsetField);
  if (at == 0) return "<none>";
  const char* text = nullptr;
  size_t length = 0;
  EXPECT_TRUE(base::LeReader(b.data(), b.size()).CString(at, &text, &length));
  return std::string(text, length);
}

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scope_ = std::make_unique<storage_test::MachineScope>(
        storage_test::WriteStandardMachine(dir_));
    // A description that could not be loaded stops the test here, before it shows up as a row of
    // failed opens.
    ASSERT_EQ(GetMachineError(), "");
  }

  // The descriptive queries pass 0 as access; the drive command requests need the default, reading
  // and writing. An invalid handle is recorded as a failure but still returned.
  ScopedHandle Open(const char16_t* name, uint32_t access = kGenericRead | kGenericWrite) {
    ScopedHandle h(CreateFile(name, access, kFileShareRead | kFileShareWrite));
    EXPECT_TRUE(h.IsValid());
    return h;
  }

  // Sends in and returns the answer; *ok and *error tell the outcome.
  Bytes Send(HANDLE h, uint32_t code, const Bytes& in, uint32_t outSize, bool* ok,
             uint32_t* error = nullptr, uint32_t* returned = nullptr) {
    // The fill byte and the odd starting count make it visible when a call leaves the buffer or
    // the count untouched.
    Bytes out(outSize, 0xCC);
    uint32_t n = 0xFFFF;
    *ok = DeviceIoControl(h, code, in.empty() ? nullptr : in.data(),
                          static_cast<uint32_t>(in.size()), out.data(), outSize, &n);
    // Fetched straight after the request, before another call can replace the thread's last error.
    if (error) *error = GetLastError();
    if (returned) *returned = n;
    // Cuts the answer to the bytes reported, so tests can compare its size. The minimum keeps a
    // count larger than the buffer from adding bytes that were not received.
    out.resize(std::min<uint32_t>(n, outSize));
    return out;
  }

  // The S.M.A.R.T. control-code request of the program.
  static Bytes SmartIn(uint8_t command, uint8_t feature, uint32_t size) {
    Bytes in(size, 0);
    base::LeWriter w(in.data(), in.size());
    // A request of the full structure size announces 512 bytes of data; any other size announces
    // none, as for commands that only switch something.
    w.U32(send_cmd_in::kBufferSize, size == send_cmd_in::kSize ? 512 : 0);
    const size_t r = send_cmd_in::kRegisters;
    w.U8(r + ata_registers::kFeatures, feature);
    w.U8(r + ata_registers::kSectorCount, 1);
    w.U8(r + ata_registers::kSectorNumber, 1);
    // The ATA standard has SMART commands carry a fixed signature in the cylinder registers, and a
    // drive aborts them without it. Other commands leave these registers at 0.
    if (command == kAtaSmart) {
      w.U8(r + ata_registers::kCylinderLow, kSmartCylinderLow);
      w.U8(r + ata_registers::kCylinderHigh, kSmartCylinderHigh);
    }
    w.U8(r + ata_registers::kDriveHead, 0xA0);
    w.U8(r + ata_registers::kCommand, command);
    return in;
  }

  // ATA pass-through request with a 512-byte data-in area at 44.
  static Bytes AtaIn(uint8_t command, uint8_t feature, bool dataIn) {
    namespace a = ata_pass_through;
    // With data the request is 44 + 512 = 556 bytes long, the size the tests offer for the answer;
    // without data it ends at 44.
    Bytes in(44 + (dataIn ? 512 : 0), 0);
    base::LeWriter w(in.data(), in.size());
    w.U16(a::kLength, a::kHeaderSize);
    w.U16(a::kAtaFlags, dataIn ? kAtaFlagsDataIn : 0);
    w.U32(a::kDataTransferLength, dataIn ? 512 : 0);
    w.U32(a::kTimeOutValue, 2);
    w.U32(a::kDataBufferOffset, 44);
    const size_t t = a::kCurrentTaskFile;
    w.U8(t + ata_registers::kFeatures, feature);
    if (command == kAtaSmart) {
      w.U8(t + ata_registers::kSectorCount, 1);
      w.U8(t + ata_registers::kSectorNumber, 1);
      w.U8(t + ata_registers::kCylinderLow, kSmartCylinderLow);
      w.U8(t + ata_registers::kCylinderHigh, kSmartCylinderHigh);
    }
    w.U8(t + ata_registers::kDriveHead, 0xA0);
    w.U8(t + ata_registers::kCommand, command);
    return in;
  }

  // SCSI pass-through request: header, sense at 48, data at 80.
  static Bytes ScsiIn(const Bytes& cdb, uint8_t dataIn, uint32_t transfer, size_t total) {
    namespace s = scsi_pass_through;
    // total is the size of the whole buffer and does not depend on transfer: 592 is 80 + 512 and
    // 4176 is 80 + 4096. The 24 sense bytes at 48 end at 72, clear of the data. Callers that need
    // another layout overwrite the two offsets afterwards.
    Bytes in(total, 0);
    base::LeWriter w(in.data(), in.size());
    w.U16(s::kLength, s::kHeaderSize);
    w.U8(s::kCdbLength, static_cast<uint8_t>(cdb.size()));
    w.U8(s::kSenseInfoLength, 24);
    w.U8(s::kDataIn, dataIn);
    w.U32(s::kDataTransferLength, transfer);
    w.U32(s::kTimeOutValue, 2);
    w.U32(s::kDataBufferOffset, 80);
    w.U32(s::kSenseInfoOffset, 48);
    w.Bytes(s::kCdb, cdb.data(), cdb.size());
    return in;
  }

  // Declared before scope_ and so destroyed after it: the machine goes away while its image files
  // still exist.
  storage_test::TempDir dir_;
  std::unique_ptr<storage_test::MachineScope> scope_;
};

TEST_F(DispatcherTest, DriveGeometry) {
  // A volume reports the geometry of the drive it lies on, so D: repeats drive 0 and F: repeats
  // drive 2.
  const struct {
    const char16_t* device;
    uint32_t mediaType;
    uint32_t bytesPerSector;
    uint64_t diskSize;
  } kCases[] = {{u"\\\\.\\PhysicalDrive0", kMediaTypeFixed, 512, 8 * kMiB},
                {u"\\\\.\\D:", kMediaTypeFixed, 512, 8 * kMiB},
                {u"\\\\.\\PhysicalDrive2", kMediaTypeRemovable, 4096, 4 * kMiB},
                {u"\\\\.\\F:", kMediaTypeRemovable, 4096, 4 * kMiB}};
  for (const auto& c : kCases) {
    ScopedHandle h = Open(c.device, 0);  // any access
    bool ok = false;
    uint32_t error = 0;
    Bytes g = Send(h.Get(), kIoctlDiskGetDriveGeometry, {}, 24, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(g.size(), disk_geometry::kSize);
    EXPECT_EQ(U32At(g, disk_geometry::kMediaType), c.mediaType);
    EXPECT_EQ(U32At(g, disk_geometry::kBytesPerSector), c.bytesPerSector);
    EXPECT_EQ(U32At(g, disk_geometry::kTracksPerCylinder), 255u);
    EXPECT_EQ(U32At(g, disk_geometry::kSectorsPerTrack), 63u);
    // The division drops the remainder. 8 MiB over 255 * 63 * 512 = 8225280 bytes gives 1
    // cylinder, and 4 MiB with 4096-byte sectors gives 0.
    EXPECT_EQ(U64At(g, disk_geometry::kCylinders), c.diskSize / (255 * 63 * c.bytesPerSector));
    // One byte less than the structure fails outright; this request has no partial answer.
    Send(h.Get(), kIoctlDiskGetDriveGeometry, {}, 23, &ok, &error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, kErrorInsufficientBuffer);
  }
}

TEST_F(DispatcherTest, StorageDeviceDescriptor) {
  namespace d = storage_device_descriptor;
  // All zeros is a valid query: property 0 is the device descriptor and query type 0 the standard
  // query.
  Bytes query(storage_property_query::kSize, 0);
  const struct {
    const char16_t* device;
    uint32_t bus;
    uint8_t removable;
    const char* product;
    const char* revision;
    const char* serial;
  } kCases[] = {{u"\\\\.\\PhysicalDrive0", kBusTypeSata, 0, "Fixture Disk", "N/A", "SIM0"},
                {u"\\\\.\\PhysicalDrive2", kBusTypeUsb, 1, "USB Stick", "2.10", "USB42"},
                {u"\\\\.\\F:", kBusTypeUsb, 1, "USB Stick", "2.10", "USB42"}};
  for (const auto& c : kCases) {
    ScopedHandle h = Open(c.device, 0);
    bool ok = false;
    uint32_t error = 0;
    Bytes desc = Send(h.Get(), kIoctlStorageQueryProperty, query, 4096, &ok);
    ASSERT_TRUE(ok);
    // The buffer offered is far larger than the descriptor, so the total size must match the bytes
    // returned and not the buffer.
    EXPECT_EQ(U32At(desc, d::kTotalSize), desc.size());
    EXPECT_EQ(U32At(desc, d::kBusType), c.bus);
    EXPECT_EQ(desc[d::kRemovableMedia], c.removable);
    EXPECT_EQ(TextAt(desc, d::kVendorIdOffset), "<none>");
    EXPECT_EQ(TextAt(desc, d::kProductIdOffset), c.product);
    EXPECT_EQ(TextAt(desc, d::kProductRevisionOffset), c.revision);
    EXPECT_EQ(TextAt(desc, d::kSerialNumberOffset), c.serial);

    // A header-sized buffer gets the header and the full size.
    Bytes head = Send(h.Get(), kIoctlStorageQueryProperty, query, 8, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(head.size(), 8u);
    // A cut answer counts as success here, so a caller has to compare this total with the size it
    // received and ask again with a larger buffer.
    EXPECT_EQ(U32At(head, d::kTotalSize), desc.size());
    Send(h.Get(), kIoctlStorageQueryProperty, query, 7, &ok, &error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, kErrorInsufficientBuffer);
  }
  ScopedHandle h = Open(u"\\\\.\\PhysicalDrive0", 0);
  bool ok = false;
  uint32_t error = 0;
  Bytes adapter = query;
  // Property 1 asks for the adapter. The query is well formed, so the refusal is "not supported",
  // whereas the four-byte query below is too short to be read and is an invalid parameter.
  adapter[storage_property_query::kPropertyId] = 1;
  Send(h.Get(), kIoctlStorageQueryProperty, adapter, 4096, &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, kErrorNotSupported);
  Send(h.Get(), kIoctlStorageQueryProperty, Bytes(4, 0), 4096, &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, kErrorInvalidParameter);
}

TEST_F(DispatcherTest, DeviceNumbersAndExtents) {
  namespace n = storage_device_number;
  namespace v = volume_disk_extents;
  // Partition 0 stands for the whole drive. E: has extents on two drives, so no single device
  // number would be true for it and the request is refused.
  const struct {
    const char16_t* device;
    bool numbered;
    uint32_t disk;
    uint32_t partition;
  } kNumbers[] = {{u"\\\\.\\PhysicalDrive2", true, 2, 0},
                  {u"\\\\.\\D:", true, 0, 1},
                  {u"\\\\.\\F:", true, 2, 1},
                  {u"\\\\.\\E:", false, 0, 0}};  // spread over two drives
  for (const auto& c : kNumbers) {
    ScopedHandle h = Open(c.device, 0);
    bool ok = false;
    uint32_t error = 0;
    Bytes num = Send(h.Get(), kIoctlStorageGetDeviceNumber, {}, 12, &ok, &error);
    ASSERT_EQ(ok, c.numbered);
    if (!ok) {
      EXPECT_EQ(error, kErrorInvalidFunction);
      continue;
    }
    EXPECT_EQ(U32At(num, n::kDeviceType), kFileDeviceDisk);
    EXPECT_EQ(U32At(num, n::kDeviceNumber), c.disk);
    EXPECT_EQ(U32At(num, n::kPartitionNumber), c.partition);
  }

  ScopedHandle e = Open(u"\\\\.\\E:", 0);
  bool ok = false;
  uint32_t error = 0, returned = 0;
  Bytes ext = Send(e.Get(), kIoctlVolumeGetVolumeDiskExtents, {}, 104, &ok, &error, &returned);
  ASSERT_TRUE(ok);
  // The count and padding take 8 bytes and each extent 24, so two extents give 56 of the 104 bytes
  // offered.
  ASSERT_EQ(returned, 8u + 2 * 24u);
  EXPECT_EQ(U32At(ext, v::kNumberOfDiskExtents), 2u);
  const size_t second = v::kExtentsOffset + v::kExtentSize;
  EXPECT_EQ(U32At(ext, v::kExtentsOffset + v::kDiskNumber), 0u);
  EXPECT_EQ(U64At(ext, v::kExtentsOffset + v::kStartingOffset), 4 * kMiB);
  EXPECT_EQ(U64At(ext, v::kExtentsOffset + v::kExtentLength), 1 * kMiB);
  EXPECT_EQ(U32At(ext, second + v::kDiskNumber), 2u);
  EXPECT_EQ(U64At(ext, second + v::kStartingOffset), 0u);
  EXPECT_EQ(U64At(ext, second + v::kExtentLength), 1 * kMiB);

  // Room for one extent: more data, with the count and the first extent.
  Bytes part = Send(e.Get(), kIoctlVolumeGetVolumeDiskExtents, {}, 32, &ok, &error, &returned);
  EXPECT_FALSE(ok);
  // This failure still fills the buffer: the count of 2 tells the caller to come back with 8 + 2 *
  // 24 bytes. At 31 bytes not even one extent fits, and the error changes to an insufficient
  // buffer.
  EXPECT_EQ(error, kErrorMoreData);
  ASSERT_EQ(returned, 32u);
  EXPECT_EQ(U32At(part, v::kNumberOfDiskExtents), 2u);
  EXPECT_EQ(U64At(part, v::kExtentsOffset + v::kStartingOffset), 4 * kMiB);
  Send(e.Get(), kIoctlVolumeGetVolumeDiskExtents, {}, 31, &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, kErrorInsufficientBuffer);
  // Extents belong to volumes, so a whole drive does not know this request.
  ScopedHandle drive = Open(u"\\\\.\\PhysicalDrive0", 0);
  Send(drive.Get(), kIoctlVolumeGetVolumeDiskExtents, {}, 104, &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, kErrorInvalidFunction);
}

TEST_F(DispatcherTest, SmartControlCodes) {
  const Bytes identify = storage_test::ReadFileBytes(dir_.File("id.bin"));
  const Bytes smart = storage_test::ReadFileBytes(dir_.File("smart.bin"));
  const Bytes thresholds = storage_test::ReadFileBytes(dir_.File("thr.bin"));
  // Drive 0 answers from its fixture files. The three refusals have different causes and codes: a
  // command this request does not carry, a USB drive, and a volume in place of a drive.
  const struct {
    const char16_t* device;
    uint8_t command;
    uint8_t feature;
    bool ok;
    uint32_t error;
    const Bytes* data;
  } kCases[] = {
      {u"\\\\.\\PhysicalDrive0", kAtaIdentifyDevice, 0, true, 0, &identify},
      {u"\\\\.\\PhysicalDrive0", kAtaSmart, kSmartReadData, true, 0, &smart},
      {u"\\\\.\\PhysicalDrive0", kAtaSmart, kSmartReadThresholds, true, 0, &thresholds},
      {u"\\\\.\\PhysicalDrive0", kAtaSetFeatures, 0x42, false, kErrorInvalidParameter, nullptr},
      {u"\\\\.\\PhysicalDrive2", kAtaIdentifyDevice, 0, false, kErrorNotSupported, nullptr},
      {u"\\\\.\\D:", kAtaIdentifyDevice, 0, false, kErrorInvalidFunction, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.feature));
    ScopedHandle h = Open(c.device);
    bool ok = false;
    uint32_t error = 0, returned = 0;
    // The answer is a 16-byte header followed by 512 bytes of data, 528 in all.
    Bytes out = Send(h.Get(), kSmartRcvDriveData, SmartIn(c.command, c.feature, 33), 528, &ok,
                     &error, &returned);
    ASSERT_EQ(ok, c.ok);
    if (!ok) {
      EXPECT_EQ(error, c.error);
      continue;
    }
    ASSERT_EQ(returned, 528u);
    EXPECT_EQ(U32At(out, send_cmd_out::kBufferSize), 512u);
    EXPECT_EQ(Bytes(out.begin() + 16, out.end()), *c.data);
  }
  ScopedHandle h = Open(u"\\\\.\\PhysicalDrive0");
  bool ok = false;
  uint32_t error = 0, returned = 0;
  // One byte short is refused; the sector is not cut to fit.
  Send(h.Get(), kSmartRcvDriveData, SmartIn(kAtaIdentifyDevice, 0, 33), 527, &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, kErrorInsufficientBuffer);
  // Enabling returns no data, so the 16 header bytes are the complete answer.
  Send(h.Get(), kSmartSendDriveCommand, SmartIn(kAtaSmart, kSmartEnableOperations, 32), 16, &ok,
       &error, &returned);
  EXPECT_TRUE(ok);
  EXPECT_EQ(returned, 16u);
  // Command requests need a handle opened for reading and writing.
  ScopedHandle readOnly = Open(u"\\\\.\\PhysicalDrive0", kGenericRead);
  Send(readOnly.Get(), kSmartRcvDriveData, SmartIn(kAtaIdentifyDevice, 0, 33), 528, &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, kErrorAccessDenied);
}

// A drive without an IDENTIFY fixture answers with a block built from its
// description and takes no other ATA command.
TEST_F(DispatcherTest, BuiltIdentifyForDrivesWithoutAtaCommands) {
  storage_test::TempDir dir;
  storage_test::WriteFile(dir.File("n.img"), Bytes(3 * kMiB, 0));
  storage_test::WriteText(dir.File("m.ini"),
                          "[drive 0]\nimage = n.img\nbus = nvme\nmodel = Kernel Model\n"
                          "serial = SER1\nfirmware = FW9\n");
  // Replaces the fixture's machine for the rest of this test. It has to exist before Open, so that
  // PhysicalDrive0 means the drive described here.
  storage_test::MachineScope scope(dir.File("m.ini"));
  ScopedHandle h = Open(u"\\\\.\\PhysicalDrive0");
  bool ok = false;
  uint32_t error = 0;
  Bytes out = Send(h.Get(), kSmartRcvDriveData, SmartIn(kAtaIdentifyDevice, 0, 33), 528, &ok);
  ASSERT_TRUE(ok);
  const Bytes id(out.begin() + 16, out.end());
  // Undoes the ATA byte order: i ^ 1 visits the offsets 1, 0, 3, 2 and so on, which swaps each
  // pair back.
  auto ataText = [&id](size_t at, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(id[at + (i ^ 1)]);
    return s;
  };
  // The fields have a fixed width and are filled with spaces: 12 characters of model and 28 spaces
  // make 40.
  EXPECT_EQ(ataText(ata_identify::kModel, 40), "Kernel Model" + std::string(28, ' '));
  EXPECT_EQ(ataText(ata_identify::kSerialNumber, 20), "SER1" + std::string(16, ' '));
  EXPECT_EQ(ataText(ata_identify::kFirmwareRev, 8), "FW9     ");
  // The block must not offer what the drive then refuses; the S.M.A.R.T. requests below fail on
  // both routes.
  EXPECT_EQ(id[ata_identify::Word(82)] & 1, 0);  // no S.M.A.R.T.
  Send(h.Get(), kSmartRcvDriveData, SmartIn(kAtaSmart, kSmartReadData, 33), 528, &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, kErrorIoDevice);
  Send(h.Get(), kIoctlAtaPassThrough, AtaIn(kAtaSmart, kSmartReadData, true), 556, &ok, &error);
  EXPECT_FALSE(ok);
}

TEST_F(DispatcherTest, AtaPassThroughUsesOneBuffer) {
  namespace a = ata_pass_through;
  const Bytes smart = storage_test::ReadFileBytes(dir_.File("smart.bin"));
  ScopedHandle h = Open(u"\\\\.\\PhysicalDrive0");
  Bytes buffer = AtaIn(kAtaSmart, kSmartReadData, true);
  uint32_t returned = 0;
  // The answer lands on top of the request, so the header fields have to be taken out before
  // anything is written back.
  ASSERT_TRUE(DeviceIoControl(h.Get(), kIoctlAtaPassThrough, buffer.data(),
                              static_cast<uint32_t>(buffer.size()), buffer.data(),
                              static_cast<uint32_t>(buffer.size()), &returned));
  EXPECT_EQ(returned, 556u);
  EXPECT_EQ(Bytes(buffer.begin() + 44, buffer.end()), smart);
  // On return the register block holds the drive's results, and the place of the command now
  // carries the status.
  EXPECT_EQ(buffer[a::kCurrentTaskFile + ata_registers::kCommand], kAtaStatusReady);

  Bytes enable = AtaIn(kAtaSmart, kSmartEnableOperations, false);
  ASSERT_TRUE(DeviceIoControl(h.Get(), kIoctlAtaPassThrough, enable.data(), 44, enable.data(), 44,
                              &returned));
  // Without data only the 40-byte header comes back, although 44 bytes were offered.
  EXPECT_EQ(returned, 40u);

  // Requests that do not fit their buffers.
  const struct {
    size_t field;
    uint32_t value;
    uint32_t outSize;
    uint32_t error;
  } kBad[] = {{a::kDataBufferOffset, 45, 556, kErrorInvalidParameter},
              {a::kDataBufferOffset, 8, 556, kErrorInvalidParameter},
              {a::kDataTransferLength, 0x7FFFFFFF, 556, kErrorInvalidParameter},
              {a::kLength, 36, 556, kErrorInvalidParameter},
              {a::kDataBufferOffset, 44, 39, kErrorInsufficientBuffer}};
  for (const auto& c : kBad) {
    Bytes in = AtaIn(kAtaIdentifyDevice, 0, true);
    base::LeWriter w(in.data(), in.size());
    // The length field is 16 bits wide; a 32-bit write would run into the flags behind it.
    if (c.field == a::kLength) w.U16(c.field, static_cast<uint16_t>(c.value));
    else w.U32(c.field, c.value);
    bool ok = true;
    uint32_t error = 0;
    Send(h.Get(), kIoctlAtaPassThrough, in, c.outSize, &ok, &error);
    EXPECT_FALSE(ok) << c.field;
    EXPECT_EQ(error, c.error) << c.field;
  }
  ScopedHandle usb = Open(u"\\\\.\\PhysicalDrive2");
  bool ok = true;
  uint32_t error = 0;
  // The USB drive takes no ATA pass-through; ScsiPassThroughSatAndBridges reaches the same command
  // through SCSI.
  Send(usb.Get(), kIoctlAtaPassThrough, AtaIn(kAtaIdentifyDevice, 0, true), 556, &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, kErrorNotSupported);
}

TEST_F(DispatcherTest, IdePassThroughSetFeatures) {
  ScopedHandle h = Open(u"\\\\.\\PhysicalDrive0");
  // The registers stand at the very start of this request, so the register constants index it
  // directly, without the base that SmartIn and AtaIn add. Set Features passes on this route,
  // while kSmartRcvDriveData refuses it.
  Bytes in(12, 0);
  in[ata_registers::kFeatures] = 0x42;
  in[ata_registers::kSectorCount] = 0x80;
  in[ata_registers::kDriveHead] = 0xA0;
  in[ata_registers::kCommand] = kAtaSetFeatures;
  bool ok = false;
  uint32_t returned = 0;
  Send(h.Get(), kIoctlIdePassThrough, in, 12, &ok, nullptr, &returned);
  EXPECT_TRUE(ok);
  EXPECT_EQ(returned, 12u);
  in[ata_registers::kCommand] = 0x25;  // a read: not taken
  Send(h.Get(), kIoctlIdePassThrough, in, 12, &ok);
  EXPECT_FALSE(ok);
}

TEST_F(DispatcherTest, ScsiPassThroughSatAndBridges) {
  namespace s = scsi_pass_through;
  const Bytes identify = storage_test::ReadFileBytes(dir_.File("id.bin"));
  // Both blocks carry the ATA IDENTIFY command 0xEC, at byte 9 in the standard form and at byte 11
  // in the bridge-specific one.
  const Bytes satIdentify = {0xA1, 0x08, 0x0E, 0x00, 0x01, 0x00, 0x00, 0x00, 0xA0, 0xEC, 0x00, 0x00};
  const Bytes sunplus = {0xF8, 0x00, 0x22, 0x10, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0xA0, 0xEC};
  // The call succeeds in all four rows, and the SCSI status tells whether the device took the
  // command. With data 80 + 512 = 592 bytes come back; after a refusal the count stops at 80,
  // where the data would start.
  const struct {
    const char16_t* device;
    Bytes cdb;
    uint8_t status;
    uint32_t returned;
    const Bytes* data;
  } kCases[] = {
      {u"\\\\.\\PhysicalDrive0", satIdentify, kScsiStatusGood, 592, &identify},  // SATL
      {u"\\\\.\\PhysicalDrive2", satIdentify, kScsiStatusGood, 592, nullptr},    // SAT bridge
      {u"\\\\.\\PhysicalDrive2", sunplus, kScsiStatusCheckCondition, 80, nullptr},  // refused
      {u"\\\\.\\PhysicalDrive3", satIdentify, kScsiStatusCheckCondition, 80, nullptr},
  };
  for (const auto& c : kCases) {
    ScopedHandle h = Open(c.device);
    Bytes buffer = ScsiIn(c.cdb, kScsiDataIn, 512, 4176);
    uint32_t returned = 0;
    // The program sends the 44-byte header and offers 592 bytes back.
    ASSERT_TRUE(DeviceIoControl(h.Get(), kIoctlScsiPassThrough, buffer.data(), 44, buffer.data(),
                                592, &returned));
    EXPECT_EQ(returned, c.returned);
    EXPECT_EQ(buffer[s::kScsiStatus], c.status);
    if (c.data) {
      EXPECT_EQ(Bytes(buffer.begin() + 80, buffer.begin() + 592), *c.data);
    }
    if (c.status == kScsiStatusCheckCondition) {
      // The lower seven bits give the response code, 0x70 for current errors in fixed format. The
      // top bit is a separate flag and is masked out.
      EXPECT_EQ(buffer[48] & 0x7F, 0x70);  // sense data at the sense offset
      EXPECT_GT(buffer[s::kSenseInfoLength], 0);
    }
  }
  // The table has no fixture to compare for this drive, so its identify data is checked here by
  // the model name, read with each pair of bytes swapped.
  ScopedHandle usb = Open(u"\\\\.\\PhysicalDrive2");
  Bytes buffer = ScsiIn(satIdentify, kScsiDataIn, 512, 4176);
  uint32_t returned = 0;
  ASSERT_TRUE(DeviceIoControl(usb.Get(), kIoctlScsiPassThrough, buffer.data(), 44, buffer.data(),
                              592, &returned));
  const std::string model = "USB Stick" + std::string(31, ' ');
  for (size_t i = 0; i < 40; ++i)
    EXPECT_EQ(buffer[80 + ata_identify::kModel + (i ^ 1)], static_cast<uint8_t>(model[i]));

  // A data offset of 81 would end at 593, past the 592 offered, and 10 lies inside the header.
  // Sense at 580 with 24 bytes ends at 604. The 1 MiB transfer has 2 MiB of output to land in, so
  // the refusal does not come from lack of room. A command block holds at most 16 bytes, and 3 is
  // not a known data direction.
  const struct {
    size_t field;
    uint32_t value;
    uint32_t outSize;
  } kBad[] = {{s::kDataBufferOffset, 81, 592},    {s::kDataBufferOffset, 10, 592},
              {s::kSenseInfoOffset, 580, 592},    {s::kDataTransferLength, 1u << 20, 1u << 21},
              {s::kCdbLength, 17, 592},           {s::kDataIn, 3, 592}};
  for (const auto& c : kBad) {
    Bytes in = ScsiIn(satIdentify, kScsiDataIn, 512, 4176);
    base::LeWriter w(in.data(), in.size());
    // These fields are one byte wide; a 32-bit write would change their neighbours and spoil more
    // than the value under test.
    if (c.field == s::kCdbLength || c.field == s::kDataIn) w.U8(c.field, static_cast<uint8_t>(c.value));
    else w.U32(c.field, c.value);
    bool ok = true;
    uint32_t error = 0;
    Send(usb.Get(), kIoctlScsiPassThrough, in, c.outSize, &ok, &error);
    EXPECT_FALSE(ok) << c.field;
    EXPECT_EQ(error, kErrorInvalidParameter) << c.field;
  }
}

TEST_F(DispatcherTest, NvmeBridgeRequests) {
  namespace s = scsi_pass_through;
  const Bytes nid = storage_test::ReadFileBytes(dir_.File("nid.bin"));
  const Bytes health = storage_test::ReadFileBytes(dir_.File("health.bin"));
  ScopedHandle h = Open(u"\\\\.\\PhysicalDrive3");
  // An NVMe command takes two SCSI commands here: the first sends a request block out, and the
  // second, with 0x82 in the command block, fetches the answer into the same data area. The count
  // handed back is that of the second call.
  auto jmicron = [&](uint8_t opcode, uint8_t cns, uint32_t* returned) {
    Bytes buffer = ScsiIn({0xA1, 0x80, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, kScsiDataOut, 512, 580);
    base::LeWriter w(buffer.data(), buffer.size());
    // Packs the buffer tightly: 24 sense bytes from 44 end at 68, and 512 data bytes from there
    // end at 580, the size of the buffer.
    w.U32(s::kDataBufferOffset, 68);
    w.U32(s::kSenseInfoOffset, 44);
    w.Bytes(68, "NVME", 4);
    w.U8(68 + 8, opcode);
    w.U8(68 + 48, cns);
    EXPECT_TRUE(DeviceIoControl(h.Get(), kIoctlScsiPassThrough, buffer.data(), 580, buffer.data(),
                                580, returned));
    // Only the direction and one command byte change; the remaining header goes in again as the
    // first call left it.
    w.U8(s::kDataIn, kScsiDataIn);
    w.U8(s::kCdb + 1, 0x82);
    EXPECT_TRUE(DeviceIoControl(h.Get(), kIoctlScsiPassThrough, buffer.data(), 580, buffer.data(),
                                580, returned));
    return buffer;
  };
  uint32_t returned = 0;
  Bytes answer = jmicron(0x06, 0x01, &returned);
  EXPECT_EQ(returned, 580u);
  // The data area holds 512 bytes, so just the first part of the identify fixture arrives.
  EXPECT_EQ(Bytes(answer.begin() + 68, answer.end()), Bytes(nid.begin(), nid.begin() + 512));
  answer = jmicron(0x02, 0x02, &returned);
  EXPECT_EQ(Bytes(answer.begin() + 68, answer.end()), health);
  // An unknown request block is not answered: the data area keeps it.
  answer = jmicron(0x09, 0x00, &returned);
  // No data was transferred, so the count ends where the data area begins.
  EXPECT_EQ(returned, 68u);
  EXPECT_EQ(answer[s::kScsiStatus], kScsiStatusCheckCondition);
  EXPECT_EQ(answer[68 + 8], 0x09);

  // The ASMedia family is refused by a JMicron bridge.
  Bytes asmedia = ScsiIn({0xE6, 0x06, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                         kScsiDataIn, 4096, 4176);
  ASSERT_TRUE(DeviceIoControl(h.Get(), kIoctlScsiPassThrough, asmedia.data(), 4176,
                              asmedia.data(), 4176, &returned));
  // The call itself succeeds here too; the refusal shows only in the SCSI status.
  EXPECT_EQ(asmedia[s::kScsiStatus], kScsiStatusCheckCondition);

  storage_test::TempDir dir;
  storage_test::WriteFile(dir.File("a.img"), Bytes(kMiB, 0));
  storage_test::WriteFile(dir.File("nid.bin"), nid);
  storage_test::WriteText(dir.File("m.ini"),
                          "[drive 0]\nimage = a.img\nbus = usb\nbridge = asmedia-nvme\n"
                          "nvme_identify = nid.bin\n");
  // From here on the device names refer to this machine, whose drive 0 has the other kind of
  // bridge and an identify fixture but no health log.
  storage_test::MachineScope scope(dir.File("m.ini"));
  ScopedHandle am = Open(u"\\\\.\\PhysicalDrive0");
  asmedia = ScsiIn({0xE6, 0x06, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataIn, 4096,
                   4176);
  ASSERT_TRUE(DeviceIoControl(am.Get(), kIoctlScsiPassThrough, asmedia.data(), 4176,
                              asmedia.data(), 4176, &returned));
  EXPECT_EQ(returned, 4176u);
  // This bridge delivers the whole 4096-byte identify structure with a single command, 80 + 4096 =
  // 4176 bytes.
  EXPECT_EQ(Bytes(asmedia.begin() + 80, asmedia.end()), nid);
  Bytes log = ScsiIn({0xE6, 0x02, 0x00, 0x02, 0, 0, 0, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataIn,
                     512, 592);
  ASSERT_TRUE(DeviceIoControl(am.Get(), kIoctlScsiPassThrough, log.data(), 592, log.data(), 592,
                              &returned));
  EXPECT_EQ(returned, 80u);  // no health-log fixture: not answered
}

TEST_F(DispatcherTest, UnavailableRequests) {
  ScopedHandle volume = Open(u"\\\\.\\D:");
  bool ok = true;
  uint32_t error = 0;
  // The input is an eight-byte file reference number, low byte first, here 16.
  Bytes record(8, 0);
  record[0] = 16;
  Send(volume.Get(), kFsctlGetNtfsFileRecord, record, 1024 + 16, &ok, &error);
  EXPECT_FALSE(ok);
  // A known request that is not provided gives "not supported", while the made-up code below gives
  // "invalid function", so a caller can tell the two apart.
  EXPECT_EQ(error, kErrorNotSupported);
  Send(volume.Get(), 0x12345678, {}, 16, &ok, &error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, kErrorInvalidFunction);
  uint32_t returned = 0;
  // The missing output buffer would be an error as well; the expected code shows that the handle
  // is judged first.
  EXPECT_FALSE(DeviceIoControl(nullptr, kIoctlDiskGetDriveGeometry, nullptr, 0, nullptr, 0,
                               &returned));
  EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

}  // namespace
}  // namespace plat
