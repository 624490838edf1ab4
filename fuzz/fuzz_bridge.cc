// USB bridge replies: the one drive of the machine is a USB disk whose SCSI
// answers come from the input, command by command (status, sense, byte count
// and data), while the access ladder tries every bridge family and the entry
// it builds is refreshed and rated.
//
// Input: byte 0 chooses the families that are on; then per SCSI command one
// control byte (bit 0: CHECK CONDITION, bit 1: sense bytes follow with their
// count first), a 16-bit count of bytes transferred (cut to the request) and,
// for a data-in command, that many data bytes. An exhausted input rejects
// every further command.
#include <algorithm>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "model/disklib/DiskAtaSmart.h"
#include "platform/storage/scripted_drive.h"
#include "platform/storage/simulated_machine.h"

namespace {

uint32_t FixedTick() { return 1000; }

class Replies {
 public:
  Replies(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  void Answer(plat::ScsiCommand& c) {
    c.transferred = 0;
    c.status = plat::kScsiStatusCheckCondition;
    if (at_ >= size_) return;
    const uint8_t control = Take();
    if (control & 2) {
      const size_t senseLength = std::min<size_t>(Take(), 32);
      for (size_t i = 0; i < senseLength && at_ < size_; ++i) c.sense.push_back(Take());
    }
    const uint32_t count = Take() | (Take() << 8);
    c.status = (control & 1) ? plat::kScsiStatusCheckCondition : plat::kScsiStatusGood;
    c.transferred = std::min(count, c.length);
    if (c.direction != plat::kScsiDataIn) return;
    const size_t have = std::min<size_t>(c.transferred, size_ - at_);
    if (have) std::memcpy(c.data, data_ + at_, have);
    std::memset(c.data + have, 0, c.transferred - have);
    at_ += have;
  }

 private:
  uint8_t Take() { return at_ < size_ ? data_[at_++] : 0; }

  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t selector = size > 0 ? data[0] : 0;
  auto replies = std::make_shared<Replies>(size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
  plat::UseScriptedDriveForTesting([replies](plat::ScsiCommand& c) { replies->Answer(c); });

  DiskAtaSmart ata;
  ata.SetTickSource(FixedTick);
  ata.UsbSatEnabled = selector & 1;
  ata.UsbSunplusEnabled = (selector >> 1) & 1;
  ata.UsbLogitec1Enabled = ata.UsbLogitec2Enabled = (selector >> 2) & 1;
  ata.UsbJMicronEnabled = (selector >> 3) & 1;
  ata.UsbCypressEnabled = (selector >> 4) & 1;
  ata.UsbNvmeJMicronEnabled = (selector >> 5) & 1;
  ata.UsbNvmeASMediaEnabled = (selector >> 6) & 1;
  ata.Init();
  FUZZ_CHECK(ata.vars.size() <= 1);
  for (int32_t i = 0; i < static_cast<int32_t>(ata.vars.size()); ++i) {
    ata.RefreshSmart(i);
    const DiskSmartInfo& disk = ata.vars[static_cast<size_t>(i)];
    FUZZ_CHECK(disk.AttributeCount <= DiskSmartInfo::kMaxAttributes);
    const int32_t health = ata.EvaluateHealth(i);
    FUZZ_CHECK(health >= 0 && health <= 3);
    ata.SetAcousticLevel(i, 0x80);
    ata.RereadIdentify(i);
  }
  plat::ReloadMachineForTesting();
  return 0;
}
