#ifndef VESTERLY_DUI_DISKINFOROWS_H_
#define VESTERLY_DUI_DISKINFOROWS_H_

#include <array>
#include <vector>

#include "base/strings/string16.h"

class IniDocument;
struct DiskSmartInfo;

namespace ui {

// The texts of the disk information window's two lists.
struct DiskInfoRow {
  base::string16 name;
  base::string16 value;
};
// id, name, current, worst, threshold, raw
using SmartAttributeRow = std::array<base::string16, 6>;

// The basic facts of |disk|, in display order.
std::vector<DiskInfoRow> BuildDiskBaseInfoRows(const DiskSmartInfo& disk);

// One row per attribute entry with an id other than 0 and 255, named from
// |names| (the vendor's section, else the generic "VENDOR_SPECIFIC" name).
// Never reads beyond the attribute array, whatever AttributeCount says.
std::vector<SmartAttributeRow> BuildSmartAttributeRows(const DiskSmartInfo& disk,
                                                       const IniDocument& names);

}  // namespace ui

#endif  // VESTERLY_DUI_DISKINFOROWS_H_
