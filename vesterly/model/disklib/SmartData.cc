/*
 * Decodes the S.M.A.R.T. data and threshold blocks held in a DiskSmartInfo into its attribute
 * table and summary values. FillSmartData runs first: it packs the used entries together and
 * passes each one on by Id to update power-on time, power cycles, temperature or vendor values.
 * FillSmartThreshold then lines thresholds up with that table. Model, SmartProfile, the power-on
 * units and the temperature multiplier steer the decoding, so they must be set beforehand.
 */
#include <algorithm>

#include "model/disklib/DebugOutput.h"
#include "model/disklib/DiskAtaSmart.h"
#include "model/disklib/DiskText.h"
#include "model/disklib/VendorValues.h"

using disktext::BeginsWith;

namespace {

constexpr uint32_t kIntelHourOffset = 894803;  // 0xDA753

// Derives the raw count, the time in PowerOnUnit and the hours from attribute 9. The two results
// differ only when PowerOnHoursUnit is set, as it then replaces PowerOnUnit for the hours.
void ApplyPowerOn(DiskSmartInfo& asi, const SmartAttribute& a) {
  uint32_t p;
  if (asi.SmartProfile == 3) {
    // This profile keeps the count in the two value bytes: worst 1 and current 44 give 300.
    p = a.WorstValue * 256u + a.CurrentValue;
  } else {
    const uint32_t raw32 = a.Raw32();
    p = raw32;
    if (asi.PowerOnUnit == 6 || (asi.PowerOnUnit == 1 && raw32 >= 0xDA000) ||
        (BeginsWith(asi.Model, u"Intel") && raw32 >= 0xDA000)) {
      asi.PowerOnHoursUnit = 6;
      const uint32_t raw24 = a.Raw24();
      // Removes the fixed offset: a 24-bit raw value of 894903 gives 100. Values at or below the
      // offset give 0, because the unsigned subtraction would otherwise wrap to a huge count.
      p = raw24 > kIntelHourOffset ? raw24 - kIntelHourOffset : 0;
    }
  }
  asi.PowerOnRaw = static_cast<int32_t>(p);
  asi.PowerOnTime = static_cast<int32_t>(ConvertPowerOnTime(p, asi.PowerOnUnit));
  const int32_t hoursUnit = asi.PowerOnHoursUnit ? asi.PowerOnHoursUnit : asi.PowerOnUnit;
  asi.PowerOnHours = static_cast<int32_t>(ConvertPowerOnTime(p, hoursUnit));
}

// A zero first raw byte leaves Temperature as it was, so a reading taken earlier from attribute
// 190 survives. The last check also covers such a kept value.
void ApplyTemperature194(DiskSmartInfo& asi, const SmartAttribute& a) {
  const uint8_t raw0 = a.RawValue[0];
  const uint8_t raw1 = a.RawValue[1];
  if (BeginsWith(asi.Model, u"SAMSUNG SV") && (raw1 != 0 || raw0 > 70)) {
    // These models may report tenths of a degree: raw bytes 0x13 and 0x01 make 275, stored as 27.
    asi.Temperature = static_cast<int32_t>(a.Raw16() / 10);
  } else if (raw0 != 0) {
    if (asi.TemperatureMultiplier < 1.0)
      asi.Temperature = static_cast<int32_t>(raw0 * asi.TemperatureMultiplier);
    else
      asi.Temperature = raw0;
  }
  if (asi.Temperature >= 100) asi.Temperature = kTemperatureUnknown;
}

void ApplyAttribute(DiskSmartInfo& asi, const SmartAttribute& a) {
  switch (a.Id) {
    case 9:
      ApplyPowerOn(asi, a);
      break;
    case 12:
      asi.PowerOnCount = asi.SmartProfile == 3
                             ? a.WorstValue * 256 + a.CurrentValue
                             : static_cast<int32_t>(a.Raw32());
      break;
    case 190:
      if (a.RawValue[0] >= 1 && a.RawValue[0] <= 99) asi.Temperature = a.RawValue[0];
      break;
    case 194:
      ApplyTemperature194(asi, a);
      break;
    default:
      ApplyVendorValue(asi, a, /*withId247=*/true);
      break;
  }
}

}  // namespace

// Codes 2 to 5 divide by the number of units in an hour: a raw 7200 is 120 hours under code 2, 60
// under 3, 2 under 4 and 1200 under 5. Code 6 passes through because ApplyPowerOn has already
// taken off the offset.
uint32_t ConvertPowerOnTime(uint32_t raw, int32_t unit) {
  switch (unit) {
    case 0: return 0;
    case 1: return raw;
    case 2: return raw / 60;
    case 3: return raw / 120;
    case 4: return raw / 3600;
    case 5: return raw / 6;
    case 6: return raw;
    default: return raw;
  }
}

bool FillSmartData(DiskSmartInfo& asi) {
  asi.AttributeCount = 0;
  size_t j = 0;
  for (size_t i = 0; i < DiskSmartInfo::kMaxAttributes; ++i) {
    const SmartAttribute a =
        SmartAttribute::FromBlock(asi.SmartReadData.data(), asi.SmartReadData.size(), i);
    // Stored before the Id test, so an empty entry is simply overwritten by the next used one: Ids
    // 1, 0, 5 end up in slots 0 and 1. Since j never exceeds i, the write stays inside the table.
    asi.Attribute[j] = a;
    if (a.Id == 0) continue;
    ApplyAttribute(asi, a);
    ++j;
  }
  asi.AttributeCount = static_cast<uint32_t>(j);
  return j > 0;
}

bool FillSmartThreshold(DiskSmartInfo& asi) {
  const size_t count = std::min<size_t>(asi.AttributeCount, DiskSmartInfo::kMaxAttributes);
  int matches = 0;
  for (size_t i = 0; i < DiskSmartInfo::kMaxAttributes; ++i) {
    const SmartThreshold t = SmartThreshold::FromBlock(asi.SmartReadThreshold.data(),
                                                       asi.SmartReadThreshold.size(), i);
    if (t.Id == 0) continue;
    for (size_t j = 0; j < count; ++j) {
      // Matching goes by Id because packing has moved the attributes, so positions in the two
      // blocks need not agree. Threshold[j] thus belongs to Attribute[j].
      if (asi.Attribute[j].Id == t.Id) {
        asi.Threshold[j] = t;
        ++matches;
      }
    }
  }
  // For this profile, when no threshold matched by Id, the last byte of each attribute entry
  // serves as its threshold. A zero byte there means none.
  if (asi.SmartProfile == 8 && matches == 0) {
    for (size_t k = 0; k < DiskSmartInfo::kMaxAttributes; ++k) {
      if (asi.Attribute[k].Reserved == 0) continue;
      asi.Threshold[k].Id = asi.Attribute[k].Id;
      asi.Threshold[k].ThresholdValue = asi.Attribute[k].Reserved;
      ++matches;
    }
  }
  return matches > 0;
}

// Compares only the Ids, slot by slot over the entries of |a|; differing values don't count. Gives
// 1 when |a| has no entries.
int32_t CheckSmartAttributeCorrect(const DiskSmartInfo& a, const DiskSmartInfo& b) {
  const size_t count = std::min<size_t>(a.AttributeCount, DiskSmartInfo::kMaxAttributes);
  for (size_t i = 0; i < count; ++i) {
    if (a.Attribute[i].Id != b.Attribute[i].Id) {
      DiskDebugText(u"asi1->Attribute[i].Id != asi2->Attribute[i].Id");
      return 0;
    }
  }
  return 1;
}

// Picks the unit code that ConvertPowerOnTime expects. Tests run from the top and the first match
// decides, so the narrower conditions of a brand stand before its default; unknown models count in
// hours (1).
int32_t DiskAtaSmart::GetPowerOnTimeUnit(int32_t majorVersion, int32_t transferModeCode,
                                         const base::string16& model,
                                         const base::string16& firmware) {
  const base::string16 m = disktext::ToUpperAscii(model);
  if (BeginsWith(m, u"FUJITSU")) return majorVersion < 8 ? 4 : 1;
  if (BeginsWith(m, u"HITACHI_DK")) return 2;
  if (BeginsWith(m, u"MAXTOR")) {
    if (transferModeCode >= 11 || BeginsWith(m, u"MAXTOR 6H") ||
        BeginsWith(m, u"MAXTOR 7H500") || BeginsWith(m, u"MAXTOR 6L0") ||
        BeginsWith(m, u"MAXTOR 4K"))
      return 1;
    return 2;
  }
  if (BeginsWith(m, u"SAMSUNG")) {
    if (transferModeCode >= 11) return 1;
    const size_t tail = firmware.size() > 3 ? firmware.size() - 3 : 0;
    // Reads the last three firmware characters as a number, or all of them if there are fewer: an
    // ending of "-24" lies within -39 to -23 and selects half-minutes.
    const int64_t n = disktext::ReadInt(base::StringPiece16(firmware).substr(tail));
    if (n >= -39 && n <= -23) return 3;
    if (BeginsWith(m, u"SAMSUNG SV") || BeginsWith(m, u"SAMSUNG SP") ||
        BeginsWith(m, u"SAMSUNG HM") || BeginsWith(m, u"SAMSUNG MP"))
      return 3;
    return 1;
  }
  if ((BeginsWith(m, u"CFD_CSSD-S6TM128NMPQ") || BeginsWith(m, u"CFD_CSSD-S6TM256NMPQ")) &&
      (BeginsWith(firmware, u"VM21") || BeginsWith(firmware, u"VN21")))
    return 5;
  if ((disktext::Contains(m, u"PX-128M2P") || disktext::Contains(m, u"PX-256M2P")) &&
      disktext::ReadFraction(firmware) < 1.059)
    return 5;
  if (BeginsWith(m, u"CORSAIR PERFORMANCE PRO") && disktext::ReadFraction(firmware) < 1.059)
    return 5;
  if (BeginsWith(m, u"INTEL SSDSC2CW") || BeginsWith(m, u"INTEL SSDSC2BW") ||
      BeginsWith(m, u"INTEL SSDSC2CT"))
    return 6;
  return 1;
}
