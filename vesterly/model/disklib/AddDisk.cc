/*
 * Builds a disk entry from a 512-byte identify block and the drive's health data and appends it to
 * vars. AddDisk serves ATA disks: it decodes texts, features and capacity from a working copy, has
 * ReadSmartOnAdd read the attributes and thresholds, and only then decides whether the entry is
 * kept. AddDiskNVMe takes its texts from fixed offsets and reads one health log through a bridge;
 * it adds the entry even when no log was read. Both return 1 for an entry added and 0 for none.
 */
#include <algorithm>
#include <array>

#include "base/le_bytes.h"
#include "model/disklib/DebugOutput.h"
#include "model/disklib/DiskAtaSmart.h"
#include "model/disklib/DiskText.h"
#include "model/disklib/NvmeBridgeRequests.h"
#include "model/disklib/NvmeLogValues.h"

using disktext::BeginsWith;
using disktext::Decimal;

namespace {

constexpr size_t kIdentifySize = 512;
using IdentifyBlock = std::array<uint8_t, kIdentifySize>;

struct TextField {
  size_t offset;
  size_t length;
};
constexpr TextField kSerialField = {20, 20};
constexpr TextField kFirmwareField = {46, 8};
constexpr TextField kModelField = {54, 40};

// Turns the first control byte of the field into a space; false on a DEL byte
// met before it.
bool RepairField(IdentifyBlock& block, const TextField& f) {
  for (size_t i = f.offset; i < f.offset + f.length; ++i) {
    const uint8_t c = block[i];
    if (c == 0x7F) return false;
    // Zero is not treated as a control byte: it stays, and FieldText ends the text there.
    if (c >= 1 && c <= 31) {
      block[i] = ' ';
      return true;
    }
  }
  return true;
}

// The field's bytes up to the first zero byte (never past the field), trimmed.
base::string16 FieldText(const IdentifyBlock& block, const TextField& f) {
  base::string16 text;
  for (size_t i = f.offset; i < f.offset + f.length && block[i] != 0; ++i)
    text.push_back(block[i]);
  return disktext::TrimBlanks(text);
}

// ATA texts hold two characters per word, the first one in the high byte: the bytes "nIet l"
// become "Intel ".
void SwapField(IdentifyBlock& block, const TextField& f) {
  for (size_t i = f.offset; i + 1 < f.offset + f.length; i += 2) std::swap(block[i], block[i + 1]);
}

// Words are little-endian and counted from 0, so word 83 is at byte 166.
uint16_t Word(const IdentifyBlock& block, size_t n) {
  return base::LeReader(block.data(), block.size()).U16(n * 2);
}

// Decimal megabytes of 512-byte sectors: 1,000,000 sectors are 512 MB.
uint64_t MegabytesOfSectors(uint64_t sectors) { return sectors * 512 / 1000 / 1000; }

// LBA size rule: above 49 MB the size less 49, otherwise 0.
uint64_t LbaSize(uint64_t sectors) {
  const uint64_t mb = MegabytesOfSectors(sectors);
  // 512 MB becomes 463. The test also keeps the unsigned subtraction from wrapping.
  return mb > 49 ? mb - 49 : 0;
}

int32_t ToInt32(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Each group of bits is read only from the major version given on; for older disks the flags keep
// their defaults. AtaMajorVersion must therefore be set before the call.
void SetFeatureFlags(DiskSmartInfo& asi, const IdentifyBlock& id) {
  const int32_t major = asi.AtaMajorVersion;
  const uint16_t w76 = Word(id, 76), w78 = Word(id, 78), w82 = Word(id, 82);
  const uint16_t w83 = Word(id, 83), w86 = Word(id, 86), w169 = Word(id, 169);
  const uint16_t w217 = Word(id, 217);
  if (major >= 3) {
    asi.IsSmartSupported = w82 & 1;
    asi.IsApmSupported = (w83 >> 3) & 1;
    if (asi.IsApmSupported) asi.IsApmEnabled = (w86 >> 3) & 1;
  }
  if (major >= 5) {
    asi.IsAamSupported = (w83 >> 9) & 1;
    if (asi.IsAamSupported) asi.IsAamEnabled = (w86 >> 9) & 1;
    asi.IsLba48Supported = (w83 >> 10) & 1;
  }
  if (major >= 6) asi.IsNcqSupported = (w76 >> 8) & 1;
  if (major >= 7) {
    asi.IsTrimSupported = w169 & 1;
    asi.IsDeviceSleepSupported = (w78 >> 8) & 1;
    // Word 217 is 1 for a medium that does not rotate, and the speed in rpm from 0x0401 to 0xFFFE,
    // such as 0x1C20 for 7200. Other values change nothing.
    if (w217 == 1) {
      asi.IsSsd = 1;
      asi.RotationRate = 1;
    } else if (w217 >= 0x0401 && w217 <= 0xFFFE) {
      asi.RotationRate = w217;
    }
  }
}

// Clamps the CHS words of the working copy; false when one of them is 0.
bool CheckGeometry(DiskSmartInfo& asi, IdentifyBlock& id, uint64_t* chsSectors) {
  base::LeWriter w(id.data(), id.size());
  struct Limit {
    size_t word;
    uint16_t max;
  };
  for (const Limit& l : {Limit{1, 16383}, Limit{3, 16}, Limit{6, 63}}) {
    // A head count of 255 becomes 16, for example. The flag set with it makes AddDisk turn the
    // disk down at its end.
    if (Word(id, l.word) > l.max) {
      w.U16(l.word * 2, l.max);
      asi.IsIdentifyCorrected = 1;
    }
  }
  const uint64_t c = Word(id, 1), h = Word(id, 3), s = Word(id, 6);
  *chsSectors = c * h * s;
  return c != 0 && h != 0 && s != 0;
}

void SetCapacity(DiskSmartInfo& asi, const IdentifyBlock& id, uint64_t chsSectors) {
  base::LeReader v(id.data(), id.size());
  uint64_t chs = MegabytesOfSectors(chsSectors);
  // At the clamped maximum, 16383 * 16 * 63 = 16,514,064 sectors, the size is 8455 MB and becomes
  // 8406. Sizes up to 1000 MB stay as they are.
  if (chs > 1000) chs -= 49;
  // Words 60 and 61 together, the 28-bit sector count.
  const uint32_t lba28Words = v.U32(120);
  const uint64_t lba28 = LbaSize(lba28Words & 0x0FFFFFFFu);
  // The six bytes from word 100 on hold the 48-bit count, used only if SetFeatureFlags found LBA48
  // support.
  const uint64_t lba48 = asi.IsLba48Supported ? LbaSize(v.Uint(200, 6)) : 0;

  uint64_t total;
  // A count beyond 28 bits or a CHS size of 0 MB gives a total of 0. Otherwise the 48-bit size
  // wins if it is above the 28-bit one; if not, the larger of the 28-bit and CHS sizes is taken.
  if (lba28Words > 0x0FFFFFFFu || chs == 0) total = 0;
  else if (lba48 > lba28) total = lba48;
  else total = std::max(lba28, chs);
  asi.TotalDiskSize = ToInt32(total);
  // Word 21 counts units of 512 bytes, so 16384 gives 8,388,608 bytes.
  asi.BufferSize = ToInt32(uint64_t{Word(id, 21)} * 512);
}

}  // namespace

int32_t DiskAtaSmart::AddDisk(int32_t physicalDriveId, uint8_t target, int32_t commandType,
                              const uint8_t* identify) {
  // |identify| must point to at least 512 readable bytes: the whole block is copied below.
  if (vars.size() >= kMaxDisks || !identify) return 0;

  DiskSmartInfo asi;
  asi.PhysicalDriveId = physicalDriveId;
  asi.Target = target;
  asi.CommandType = commandType;
  std::copy(identify, identify + kIdentifySize, asi.IdentifyDevice.begin());
  // Repairs, swaps and clamps go to this working copy; asi.IdentifyDevice keeps the bytes as they
  // were passed in.
  IdentifyBlock id = asi.IdentifyDevice;

  struct Text {
    TextField field;
    base::string16* text;
    base::string16* raw;
  };
  for (const Text& t : {Text{kSerialField, &asi.SerialNumber, &asi.SerialNumberRaw},
                        Text{kFirmwareField, &asi.FirmwareRev, &asi.FirmwareRevRaw},
                        Text{kModelField, &asi.Model, &asi.ModelRaw}}) {
    // The raw text is taken between repair and swap, so it has the drive's byte order but no
    // longer the replaced control byte.
    if (!RepairField(id, t.field)) return 0;
    *t.raw = FieldText(id, t.field);
    SwapField(id, t.field);
    *t.text = FieldText(id, t.field);
  }
  if (asi.Model.empty() || asi.FirmwareRev.empty()) {
    DiskDebugText(u"asi.Model.empty() || asi.FirmwareRev.empty()");
    return 0;
  }

  // The last entry with the same model and serial number.
  int64_t duplicate = -1;
  // Only noted here: the old entry is not removed until the new one has proved usable.
  for (size_t i = vars.size(); i > 0; --i) {
    if (vars[i - 1].Model == asi.Model && vars[i - 1].SerialNumber == asi.SerialNumber) {
      duplicate = static_cast<int64_t>(i - 1);
      break;
    }
  }

  if (BeginsWith(asi.Model, u"ADATA SSD")) {
    base::string16 digits;
    for (char16_t c : asi.FirmwareRev)
      if (c != u'.') digits.push_back(c);
    // Dots are dropped first, so firmware "3.4.6" reads as 346.
    if (disktext::ReadInt(digits) == 346) asi.TemperatureMultiplier = 0.5;
  }

  const uint16_t w80 = Word(id, 80);
  if (w80 != 0) asi.AtaMajorVersion = GetAtaMajorVersionText(w80, &asi.MajorVersionText);
  GetAtaMinorVersionText(Word(id, 81), &asi.MinorVersionText);
  const int32_t modeCode =
      GetTransferModeText(Word(id, 63), Word(id, 76), Word(id, 77), Word(id, 88),
                          &asi.CurrentTransferMode, &asi.MaxTransferMode, &asi.Interface,
                          &asi.InterfaceType);
  asi.PowerOnUnit = GetPowerOnTimeUnit(asi.AtaMajorVersion, modeCode, asi.Model, asi.FirmwareRev);
  if (asi.PowerOnUnit == 5 || asi.PowerOnUnit == 6) asi.PowerOnHoursUnit = asi.PowerOnUnit;

  // Comes after the major version, which selects the flags, and before SetCapacity, which needs
  // IsLba48Supported.
  SetFeatureFlags(asi, id);

  uint64_t chsSectors = 0;
  // A disk with this sector count has its SMART data read even if its feature words do not report
  // support.
  if (base::LeReader(id.data(), id.size()).U32(120) == 0x01100003u) asi.ForceSmartRead = 1;
  if (!CheckGeometry(asi, id, &chsSectors)) return 0;
  SetCapacity(asi, id, chsSectors);

  if (asi.IsSmartSupported || asi.ForceSmartRead) ReadSmartOnAdd(asi);

  if (asi.SmartProfile == 7 &&
      ((BeginsWith(asi.Model, u"OCZ-VERTEX3") && BeginsWith(asi.FirmwareRev, u"2.02")) ||
       (BeginsWith(asi.Model, u"OCZ-VERTEX2") && BeginsWith(asi.FirmwareRev, u"1.27")))) {
    asi.IsThresholdUnreliable = 1;
  } else if (BeginsWith(asi.Model, u"SSD G2 Series") && BeginsWith(asi.FirmwareRev, u"3.6.5")) {
    asi.IsThresholdUnreliable = 1;
  }
  asi.PowerOnRawAtStart = asi.PowerOnRaw;
  // Also reached by disks whose SMART data was never read. The -1 marks an unknown value and stays
  // below the limit tested next.
  if (!asi.IsSmartCorrect) {
    asi.PowerOnTime = asi.PowerOnHours = asi.PowerOnRaw = asi.PowerOnRawAtStart = -1;
    asi.PowerOnCount = 0;
    asi.Temperature = kTemperatureUnknown;
    asi.DiskStatus = kDiskStatusUnknown;
  }
  // A reading of 895,803 hours becomes 1000.
  if (BeginsWith(asi.Model, u"Intel") && asi.PowerOnHours > 894803) {
    asi.PowerOnTime -= 894803;
    asi.PowerOnHours -= 894803;
    asi.PowerOnRaw -= 894803;
  }

  if (asi.IsIdentifyCorrected) return 0;
  if (duplicate >= 0) {
    // A new entry without confirmed readings does not displace the older one. A confirmed one
    // replaces it and goes to the end of the list.
    if (!asi.IsSmartCorrect) return 0;
    vars.erase(vars.begin() + duplicate);
  }
  vars.push_back(asi);
  return 1;
}

bool DiskAtaSmart::ReadAttributes(DiskSmartInfo& asi) {
  if (asi.CommandType == CMD_TYPE_PHYSICAL_DRIVE)
    return GetSmartAttributePd(asi.PhysicalDriveId, asi.Target, asi);
  return GetSmartAttributeSat(asi.PhysicalDriveId, asi.Target, asi);
}

bool DiskAtaSmart::ReadThresholds(DiskSmartInfo& asi) {
  if (asi.CommandType == CMD_TYPE_PHYSICAL_DRIVE)
    return GetSmartThresholdPd(asi.PhysicalDriveId, asi.Target, asi);
  return GetSmartThresholdSat(asi.PhysicalDriveId, asi.Target, asi);
}

int32_t DiskAtaSmart::EnableSmart(const DiskSmartInfo& asi) {
  if (asi.CommandType == CMD_TYPE_PHYSICAL_DRIVE)
    return ControlSmartStatusPd(asi.PhysicalDriveId, asi.Target);
  return ControlSmartStatusSat(asi.PhysicalDriveId, asi.Target, asi.CommandType);
}

void DiskAtaSmart::ReadSmartOnAdd(DiskSmartInfo& asi) {
  const bool pd = asi.CommandType == CMD_TYPE_PHYSICAL_DRIVE;
  // Other command types return without a read, which leaves IsSmartCorrect unset, and AddDisk then
  // marks the readings as unknown.
  const bool sat = asi.CommandType >= CMD_TYPE_SAT && asi.CommandType <= CMD_TYPE_CYPRESS &&
                   asi.CommandType != 6;
  if (!pd && !sat) return;
  const base::string16 drive = Decimal(asi.PhysicalDriveId);

  // One round: profile, a second read to compare, thresholds.
  auto round = [&](const char16_t* afterProfileText) {
    DetectSmartProfile(asi);
    if (afterProfileText) DiskDebugText(afterProfileText);
    // Gets only what the read and the comparison need; its attributes come from its own read, not
    // from |asi|.
    DiskSmartInfo second;
    second.PhysicalDriveId = asi.PhysicalDriveId;
    second.Target = asi.Target;
    second.Model = asi.Model;
    second.FirmwareRev = asi.FirmwareRev;
    second.SmartProfile = asi.SmartProfile;
    second.CommandType = asi.CommandType;
    second.PowerOnUnit = asi.PowerOnUnit;
    // The readings count as correct only if both reads give the same number of attributes and
    // CheckSmartAttributeCorrect accepts the pair.
    const bool secondOk = ReadAttributes(second);
    if (asi.AttributeCount != second.AttributeCount) {
      DiskDebugText(u"asi1->AttributeCount != asi2->AttributeCount");
    } else if (secondOk) {
      if (CheckSmartAttributeCorrect(asi, second)) asi.IsSmartCorrect = 1;
    }
    // Thresholds are read even when the two reads disagree, so IsThresholdRead says nothing about
    // IsSmartCorrect.
    if (ReadThresholds(asi)) asi.IsThresholdRead = 1;
    asi.IsSmartRead = 1;
  };

  if (pd) DiskDebugText(u"GetSmartAttributePd(" + drive + u") - 1");
  else
    DiskDebugText(u"GetSmartAttributeSat(" + drive + u") - 1 [" +
                  CommandTypeTag(asi.CommandType) + u"]");
  if (ReadAttributes(asi)) round(pd ? nullptr : u"GetSmartAttributeSat - 1A");

  // A second round runs only if the first confirmed nothing and the enable command reports
  // success, as for a drive whose SMART was switched off.
  if (!asi.IsSmartCorrect && EnableSmart(asi)) {
    if (pd) DiskDebugText(u"GetSmartAttributePd(" + drive + u") - 2");
    else DiskDebugText(u"GetSmartAttributeSat - 2");
    if (ReadAttributes(asi)) round(pd ? nullptr : u"GetSmartAttributeSat - 2A");
  }

  // If both buffers hold the same bytes, the thresholds cannot be told from the attributes, so the
  // results of both rounds are withdrawn. Profile 3 is exempt.
  if (pd && asi.SmartReadData == asi.SmartReadThreshold && asi.SmartProfile != 3) {
    DiskDebugText(u"asi.SmartReadData == asi.SmartReadThreshold");
    asi.IsSmartCorrect = asi.IsThresholdRead = asi.IsSmartRead = 0;
  }
}

int32_t DiskAtaSmart::AddDiskNVMe(int32_t physicalDriveId, uint8_t target, int32_t commandType,
                                  const uint8_t* identify) {
  if (vars.size() >= kMaxDisks || !identify) return 0;

  DiskSmartInfo asi;
  asi.PhysicalDriveId = physicalDriveId;
  asi.Target = target;
  asi.CommandType = commandType;
  std::copy(identify, identify + kIdentifySize, asi.IdentifyDevice.begin());
  asi.IsSmartRead = asi.IsSmartCorrect = asi.IsThresholdRead = 1;
  asi.IsSmartSupported = asi.IsSsd = 1;
  asi.RotationRate = 1;
  asi.VendorVariant = 1;
  asi.InterfaceType = 3;

  // Texts are read only inside their fields.
  auto text = [&](size_t offset, size_t length) {
    base::string16 t;
    // A zero byte or the field's end stops the text. NVMe texts are stored in reading order, so
    // there is no byte swap as in AddDisk.
    for (size_t i = offset; i < offset + length && identify[i] != 0; ++i) t.push_back(identify[i]);
    return disktext::TrimBlanksRight(t);
  };
  asi.Model = text(24, 40);
  asi.SerialNumber = text(4, 20);
  asi.FirmwareRev = text(64, 8);

  bool logRead = false;
  // Any other command type leaves logRead false, and the entry then goes without section, profile,
  // interface and version texts.
  if (commandType == CMD_TYPE_NVME_JMICRON)
    logRead = GetSmartAttributeNVMeJMicron(physicalDriveId, asi);
  else if (commandType == CMD_TYPE_NVME_ASMEDIA)
    logRead = GetSmartAttributeNVMeASMedia(physicalDriveId, asi);
  if (logRead) {
    ApplyNvmeHealthLog(asi);
    SetPcieLinkTexts(&asi.CurrentTransferMode, &asi.MaxTransferMode,
                     GetPcieLinkInfo(physicalDriveId));
    asi.SmartSection = u"SmartNVMe";
    asi.SmartProfile = kNvmeProfile;
    asi.Interface = u"NVM Express";
    base::LeReader v(identify, kIdentifySize);
    // The version field starts at byte 80 with the major number at 82 and the minor at 81: bytes
    // 00 03 01 00 give "NVM Express 1.3". A major number of 0 means that the drive reports no
    // version.
    const uint16_t major = v.U16(82);
    if (major == 0)
      asi.MajorVersionText = u"NVM Express 1.0/1.1";
    else
      asi.MajorVersionText = u"NVM Express " + Decimal(major) + u"." + Decimal(v.U8(81));
  }
  vars.push_back(asi);
  return 1;
}
