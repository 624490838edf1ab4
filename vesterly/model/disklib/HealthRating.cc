/*
 * Turns the stored S.M.A.R.T. or NVMe values of a disk into a health code, and re-reads those
 * values on request. RefreshSmart picks the read path from CommandType, then stores what
 * EvaluateHealth returns in DiskStatus. EvaluateHealth itself changes nothing and works from the
 * entry as it stands. MeasurePowerOnUnit reuses the refresh to see how far each power-on counter
 * has moved since its baseline, and picks the unit code from that.
 */
#include <algorithm>

#include "model/disklib/DiskAtaSmart.h"
#include "model/disklib/DiskText.h"
#include "model/disklib/NvmeLogValues.h"

using disktext::BeginsWith;

namespace {

// Restricts which attributes can fail a disk that is not an SSD; for an SSD a value below its
// threshold counts under any id.
bool InThresholdIdList(uint8_t id) {
  return (id >= 1 && id <= 13) || (id >= 187 && id <= 189) || (id >= 191 && id <= 193) ||
         (id >= 195 && id <= 209) || id == 211 || id == 212 || (id >= 220 && id <= 228) ||
         id == 230 || id == 231 || id == 240 || id == 250 || id == 254;
}

// The id that carries remaining life depends on the vendor profile, so the same id can be decisive
// for one disk and ignored for another.
bool IsLifeAttribute(const DiskSmartInfo& asi, uint8_t id) {
  switch (asi.SmartProfile) {
    case 5:
    case 12:
    case 13: return id == 232;
    case 2: return id == 187;
    case 6: return id == 179 || id == 180;
    case 3: return id == 209;
    case 7: return id == 231;
    case 4: return id == 170 && asi.IsRawAttributeValues == 0;
    case 8: return id == 202;
    case 9:
    case 14: return id == 233;
    default: return false;
  }
}

uint16_t CautionLimitOf(const DiskSmartInfo& asi, uint8_t id) {
  switch (id) {
    case 5: return asi.ReallocatedCautionLimit;
    case 197: return asi.PendingCautionLimit;
    case 198: return asi.UncorrectableCautionLimit;
    default: return 0;
  }
}

// Life 11 is good, 10 is caution and 9 is bad.
int32_t RateNvme(const DiskSmartInfo& asi) {
  if (asi.Life > 10) return kDiskStatusGood;
  if (asi.Life == 10) return kDiskStatusCaution;
  return kDiskStatusBad;
}

int32_t RateAta(const DiskSmartInfo& asi) {
  if (!asi.IsSmartCorrect) return kDiskStatusUnknown;
  // An SSD may go on without thresholds because its life attribute alone can rate it.
  if (!asi.IsSsd && !asi.IsThresholdRead) return kDiskStatusUnknown;
  if (asi.IsThresholdUnreliable) return kDiskStatusUnknown;
  if (asi.AttributeCount == 0) return kDiskStatusUnknown;

  const size_t count = std::min<size_t>(asi.AttributeCount, DiskSmartInfo::kMaxAttributes);
  int failures = 0;
  bool unrated = true;
  bool caution = false;
  const bool ssd = asi.IsSsd != 0;

  for (size_t i = 0; i < count; ++i) {
    const SmartAttribute& a = asi.Attribute[i];
    const uint8_t threshold = asi.Threshold[i].ThresholdValue;
    // A repeated id makes the whole table doubtful, so the result is unknown even if failures were
    // already counted. Id 0 may repeat.
    for (size_t k = 0; k < i; ++k)
      if (a.Id != 0 && asi.Attribute[k].Id == a.Id) return kDiskStatusUnknown;

    const bool skipThreshold =
        a.Id == 194 ||
        (a.Id == 1 && asi.SmartProfile == 7 && a.CurrentValue == 0 && a.RawValue[0] == 0 &&
         a.RawValue[1] == 0) ||
        (ssd && asi.IsRawAttributeValues);
    if (!skipThreshold) {
      // The comparison is strict and a threshold of 0 means none: with threshold 36, a value of 36
      // passes and 35 fails.
      const bool below = threshold != 0 && a.CurrentValue < threshold;
      if (below && (ssd || InThresholdIdList(a.Id))) ++failures;
    }

    if (ssd && threshold != 0) unrated = false;

    if (!ssd && (a.Id == 5 || a.Id == 197 || a.Id == 198)) {
      unrated = false;
      const uint16_t limit = CautionLimitOf(asi, a.Id);
      // Four 0xFF bytes are not taken as a count; otherwise they could exceed the limit and raise
      // a caution.
      const bool allFF = a.RawValue[0] == 0xFF && a.RawValue[1] == 0xFF &&
                         a.RawValue[2] == 0xFF && a.RawValue[3] == 0xFF;
      if (limit != 0 && a.Raw16() >= limit && !allFF) caution = true;
    }

    if (IsLifeAttribute(asi, a.Id)) {
      unrated = false;
      // With a limit of 10 and a threshold of 5, a value of 4 fails, 10 is a caution and 11 is
      // neither. The same attribute may already have been counted above, which is harmless as only
      // failures > 0 matters.
      if (a.CurrentValue == 0 || (threshold != 0 && a.CurrentValue < threshold))
        ++failures;
      else if (asi.LifeCautionLimit != 0 && a.CurrentValue <= asi.LifeCautionLimit)
        caution = true;
    }
  }

  // The order is the ranking: a failure wins over everything, and a disk with no deciding
  // attribute stays unknown rather than good.
  if (failures > 0) return kDiskStatusBad;
  if (unrated) return kDiskStatusUnknown;
  if (caution) return kDiskStatusCaution;
  return kDiskStatusGood;
}

}  // namespace

int32_t DiskAtaSmart::EvaluateHealth(int32_t index) const {
  if (!IsValidIndex(index)) return kDiskStatusUnknown;
  const DiskSmartInfo& asi = vars[static_cast<size_t>(index)];
  if (asi.SmartProfile == kNvmeProfile) return RateNvme(asi);
  return RateAta(asi);
}

void DiskAtaSmart::RefreshSmart(int32_t index) {
  if (!IsValidIndex(index)) return;
  DiskSmartInfo& asi = vars[static_cast<size_t>(index)];

  if (asi.SmartProfile == kNvmeProfile) {
    // Read into a scratch entry so that a failed read keeps the old log.
    DiskSmartInfo scratch = asi;
    bool ok = false;
    if (asi.CommandType == CMD_TYPE_NVME_JMICRON)
      ok = GetSmartAttributeNVMeJMicron(asi.PhysicalDriveId, scratch);
    else if (asi.CommandType == CMD_TYPE_NVME_ASMEDIA)
      ok = GetSmartAttributeNVMeASMedia(asi.PhysicalDriveId, scratch);
    if (ok) {
      ApplyNvmeHealthLog(scratch);
      asi = scratch;
    }
    // Runs after a failed read too, and then rates the log that was kept.
    asi.DiskStatus = EvaluateHealth(index);
    return;
  }

  if (!asi.IsSmartRead || !asi.IsSmartCorrect) return;
  bool ok = false;
  switch (asi.CommandType) {
    case CMD_TYPE_PHYSICAL_DRIVE:
      ok = GetSmartAttributePd(asi.PhysicalDriveId, asi.Target, asi);
      if (!ok) {
        // A sleeping disk may refuse the first read, so it is spun up and asked once more.
        WakeUp(asi.PhysicalDriveId);
        ok = GetSmartAttributePd(asi.PhysicalDriveId, asi.Target, asi);
      }
      break;
    case CMD_TYPE_SAT:
    case CMD_TYPE_SUNPLUS:
    case CMD_TYPE_LOGITEC1:
    case CMD_TYPE_LOGITEC2:
    case CMD_TYPE_JMICRON:
    case CMD_TYPE_CYPRESS:
      // On the USB bridge paths the disk is woken before the only attempt, as there is no retry.
      WakeUp(asi.PhysicalDriveId);
      ok = GetSmartAttributeSat(asi.PhysicalDriveId, asi.Target, asi);
      break;
    default:
      return;
  }
  // After a failed read the previous status stands.
  if (ok) asi.DiskStatus = EvaluateHealth(index);
}

bool DiskAtaSmart::MeasurePowerOnUnit() {
  const uint32_t now = tickSource_();
  // Unsigned subtraction survives the wrap of the 32-bit tick counter: from 0xFFFFFF00 to 124744
  // is 125000.
  const uint32_t elapsed = now - LastInitTick;
  // In this window a counter of minutes gains at least 2 and a counter of hours at most 1, which
  // is what the tests on d rely on.
  if (elapsed < 125000 || elapsed > 155000) return false;

  for (size_t i = 0; i < vars.size(); ++i) {
    if (vars[i].PowerOnRaw < 0) continue;
    RefreshSmart(static_cast<int32_t>(i));
    DiskSmartInfo& asi = vars[i];
    const uint32_t d = static_cast<uint32_t>(asi.PowerOnRaw) -
                       static_cast<uint32_t>(asi.PowerOnRawAtStart);
    int32_t unit;
    // These two codes are kept whatever the counter did.
    if (asi.PowerOnUnit == 6 || asi.PowerOnUnit == 5) {
      unit = asi.PowerOnUnit;
    } else if (asi.SmartProfile == 3) {
      unit = 1;
    } else if (BeginsWith(asi.Model, u"SAMSUNG")) {
      unit = d < 2 ? 1 : 3;
    } else if (BeginsWith(asi.Model, u"FUJITSU")) {
      // Tested from the largest step down: a gain of 3 gives 2, 5 gives 3 and 6 gives 4.
      unit = d >= 6 ? 4 : d >= 4 ? 3 : d >= 2 ? 2 : 1;
    } else if (BeginsWith(asi.Model, u"MAXTOR")) {
      unit = d >= 2 ? 2 : 1;
    } else {
      unit = d < 2 ? 1 : 2;
    }
    asi.PowerOnHoursUnit = unit;
  }
  return true;
}
