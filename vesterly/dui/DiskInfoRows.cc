/*
 * Turns a filled DiskSmartInfo into display texts: a list of name and value pairs, and a table row
 * of six cells for each usable attribute. The small helpers each format one kind of value and
 * decide how an unknown one looks, so the two builders mainly put cells in order. Nothing is kept
 * between calls; attribute names come from the ini document passed in. How the raw cell is put
 * together depends on SmartProfile.
 */
#include "dui/DiskInfoRows.h"

#include <algorithm>

#include "common/ini_document.h"
#include "common/string_format.h"
#include "model/disklib/DiskSmartInfo.h"

namespace ui {

namespace {

base::string16 HealthText(int32_t status) {
  switch (status) {
    case kDiskStatusGood:
      return u"良好";
    case kDiskStatusCaution:
      return u"警告";
    case kDiskStatusBad:
      return u"很差";
    default:
      return u"未知状态";
  }
}

base::string16 Joined(const base::string16& first, const base::string16& second) {
  return second.empty() ? first : first + u" | " + second;
}

// Each feature brings its own ", " and the last one is cut off: S.M.A.R.T. and NCQ alone give
// "S.M.A.R.T., NCQ".
base::string16 Features(const DiskSmartInfo& e) {
  base::string16 text;
  if (e.IsSmartSupported)
    text += u"S.M.A.R.T., ";
  if (e.IsApmSupported)
    text += u"APM, ";
  if (e.IsAamSupported)
    text += u"AAM, ";
  if (e.IsNcqSupported)
    text += u"NCQ, ";
  if (e.IsTrimSupported)
    text += u"TRIM, ";
  if (e.IsDeviceSleepSupported)
    text += u"DevSleep, ";
  if (!text.empty())
    text.resize(text.size() - 2);
  return text;
}

// Negative stands for an unknown total; 0 is a real one and gives "0 GB".
base::string16 Gigabytes(int32_t value) {
  return value >= 0 ? FormatWide(u"%d GB", value) : u"----";
}

// Rates 0 and 1 are codes, not speeds; as in ATA identify data, 1 marks a disk that does not
// rotate.
base::string16 Rotation(int32_t rate) {
  if (rate == 1)
    return u"---- (SSD)";
  if (rate == 0)
    return u"----";
  return FormatWide(u"%d RPM", rate);
}

base::string16 Hex(const uint8_t* bytes, size_t count) {
  base::string16 text;
  for (size_t i = 0; i < count; ++i)
    text += FormatWide(u"%02X", bytes[i]);
  return text;
}

}  // namespace

std::vector<DiskInfoRow> BuildDiskBaseInfoRows(const DiskSmartInfo& e) {
  base::string16 transfer;
  if (!e.CurrentTransferMode.empty() || !e.MaxTransferMode.empty())
    transfer = e.CurrentTransferMode + u" | " + e.MaxTransferMode;
  // Only a temperature below -299 is unknown, so 0 and ordinary negative ones are printed. A
  // PowerOnCount of 0 counts as unknown, while 0 hours is shown as a time.
  return {
      {u"健康状态", HealthText(e.DiskStatus)},
      {u"温度", e.Temperature < -299 ? base::string16(u"--°C")
                                      : FormatWide(u"%d°C", e.Temperature)},
      {u"固件", e.FirmwareRev},
      {u"序列号", e.SerialNumber},
      {u"接口", e.Interface},
      {u"传输模式", transfer},
      {u"标准", Joined(e.MajorVersionText, e.MinorVersionText)},
      {u"支持的功能", Features(e)},
      {u"主机读取量总计", Gigabytes(e.HostReads)},
      {u"主机写入量总计", Gigabytes(e.HostWrites)},
      {u"转速", Rotation(e.RotationRate)},
      {u"通电次数", e.PowerOnCount != 0 ? FormatWide(u"%d 次", e.PowerOnCount)
                                        : base::string16(u"未知")},
      // Unknown hours are -1: shown as unknown, not as a negative time.
      {u"通电时间", e.PowerOnHours >= 0 ? FormatWide(u"%d小时", e.PowerOnHours)
                                        : base::string16(u"未知")},
  };
}

std::vector<SmartAttributeRow> BuildSmartAttributeRows(const DiskSmartInfo& e,
                                                       const IniDocument& names) {
  const base::string16 fallback = names.GetValue(u"Smart", u"VENDOR_SPECIFIC");
  const size_t count = std::min<size_t>(e.AttributeCount, e.Attribute.size());
  std::vector<SmartAttributeRow> rows;
  for (size_t i = 0; i < count; ++i) {
    const SmartAttribute& a = e.Attribute[i];
    if (a.Id == 0 || a.Id == 0xFF)
      continue;
    // The two-digit upper-case form is both the first cell and the lookup key: id 194 is "C2", id
    // 5 is "05".
    const base::string16 id = FormatWide(u"%02X", a.Id);
    base::string16 name = names.GetValue(e.SmartSection, id);
    if (name.empty())
      name = fallback;
    const base::string16 threshold =
        e.IsThresholdRead ? FormatWide(u"%d", e.Threshold[i].ThresholdValue) : u"---";
    const uint8_t* raw = a.RawValue;
    // The raw value is stored lowest byte first and is turned round to read as a number: 10 27 00
    // 00 00 00 becomes "000000002710", which is 10000.
    const uint8_t rawDown[6] = {raw[5], raw[4], raw[3], raw[2], raw[1], raw[0]};
    const base::string16 raw6 = Hex(rawDown, 6);
    const base::string16 current = FormatWide(u"%d", a.CurrentValue);
    const base::string16 worst = FormatWide(u"%d", a.WorstValue);
    const base::string16 reserved = Hex(&a.Reserved, 1);
    // The profile decides which neighbouring bytes belong to the raw value. It grows from 12 hex
    // digits to 14 for profile 7 and to 16 for 4 and 3, and a byte used there has "---" in its own
    // column.
    if (e.SmartProfile == 7) {
      rows.push_back({id, name, current, worst, threshold, reserved + raw6});
    } else if (e.SmartProfile == 4 && e.IsRawAttributeValues) {
      rows.push_back({id, name, current, u"---", u"---", reserved + raw6 + Hex(&a.WorstValue, 1)});
    } else if (e.SmartProfile == 3) {
      rows.push_back({id, name, u"---", u"---", u"---",
                      raw6 + Hex(&a.WorstValue, 1) + Hex(&a.CurrentValue, 1)});
    } else {
      rows.push_back({id, name, current, worst, threshold, raw6});
    }
  }
  return rows;
}

}  // namespace ui
