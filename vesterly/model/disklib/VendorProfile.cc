/*
 * Picks the SMART profile of a disk from its model name and the order of its attribute ids, then
 * fills in the totals which that profile keeps. DetectSmartProfile first marks solid-state names
 * in IsSsd, because several rules of ChooseProfile read that flag. ChooseProfile tries its rules
 * from top to bottom and the first that holds sets the code and section, so the order of the rules
 * is part of the result. The attributes then go one by one to ApplyVendorValue, which reads the
 * code, VendorVariant and IsRawAttributeValues left here.
 */
#include <algorithm>
#include <initializer_list>

#include "model/disklib/DiskAtaSmart.h"
#include "model/disklib/DiskText.h"
#include "model/disklib/VendorValues.h"

using disktext::BeginsWith;
using disktext::Contains;

namespace {

using Ids = std::initializer_list<uint8_t>;

// The entries from |from| on carry exactly |ids| in this order.
bool IdsFrom(const DiskSmartInfo& asi, size_t from, Ids ids) {
  size_t k = from;
  for (uint8_t id : ids) {
    // The bound is tested before the entry is read, so a list that would run past the table fails.
    // Entries after the last id are not looked at, so a short list also accepts longer tables.
    if (k >= DiskSmartInfo::kMaxAttributes || asi.Attribute[k].Id != id) return false;
    ++k;
  }
  return true;
}

bool BeginsWithAny(const base::string16& text, std::initializer_list<const char16_t*> list) {
  for (const char16_t* p : list)
    if (BeginsWith(text, p)) return true;
  return false;
}

bool EndsWith(const base::string16& text, base::StringPiece16 tail) {
  // The length test comes first, since the subtraction would wrap for a text shorter than the
  // tail.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(),
                                                    tail.data(), tail.size()) == 0;
}

void SetProfile(DiskSmartInfo& asi, int32_t code, const char16_t* section, bool ssd) {
  asi.SmartProfile = code;
  asi.SmartSection = section;
  // The flag is only raised here; passing false keeps what the name check found.
  if (ssd) asi.IsSsd = 1;
}

// Step 2 of the detection; false when no rule holds.
bool ChooseProfile(DiskSmartInfo& asi) {
  const base::string16& model = asi.Model;
  // Rules that test |upper| ignore ASCII case; those on |model| need the exact case.
  const base::string16 upper = disktext::ToUpperAscii(model);
  const SmartAttribute* a = asi.Attribute.data();

  if (BeginsWith(model, u"ST") && !BeginsWith(model, u"STT")) {
    SetProfile(asi, 10, asi.IsSsd ? u"SmartSsd" : u"Smart", false);
    return true;
  }
  // A name such as "WDC x SSD" has IsSsd set by now, so it passes this rule and goes on to those
  // below.
  if (BeginsWith(model, u"WDC ") && !asi.IsSsd) {
    SetProfile(asi, 11, u"Smart", false);
    return true;
  }
  if ((a[0].Id == 187 && asi.AttributeCount == 1) || BeginsWith(model, u"MTRON")) {
    SetProfile(asi, 2, u"SmartMtron", true);
    return true;
  }
  if (IdsFrom(asi, 0, {12, 9, 194, 229, 232, 233})) {
    SetProfile(asi, 4, u"SmartJMicron60x", true);
    // Two rules share code 4 and differ in this flag: ApplyVendorValue takes the life from
    // attribute 170 only while it is 0.
    asi.IsRawAttributeValues = 1;
    return true;
  }
  // Must stay ahead of the code 17 rule, whose ids 1, 2, 3, 5, 7, 8, 9, 10, 12, 168 are the start
  // of this list.
  if (a[0].Id == 1 && IdsFrom(asi, 1, {2, 3, 5, 7, 8, 9, 10, 12, 168, 175, 192, 194})) {
    SetProfile(asi, 4, u"SmartJMicron61x", true);
    return true;
  }
  if (a[0].Id == 1 && IdsFrom(asi, 1, {9, 12, 184, 195, 196})) {
    SetProfile(asi, 3, u"SmartIndlinx", true);
    asi.IsRawAttributeValues = 1;
    return true;
  }
  if (Contains(model, u"INTEL") ||
      (IdsFrom(asi, 0, {3, 4, 5, 9, 12}) &&
       (IdsFrom(asi, 5, {192, 232, 233}) || IdsFrom(asi, 5, {192, 225}) ||
        IdsFrom(asi, 5, {170, 171, 172})))) {
    SetProfile(asi, 5, u"SmartIntel", true);
    return true;
  }
  {
    // This list is enough by itself, and variant 3 makes attributes 241 and 242 count as plain raw
    // values instead of 512-byte units.
    const bool variant3 = IdsFrom(asi, 0, {5, 9, 12, 170, 171, 172, 173, 174, 178, 180});
    // The names count only with IsSsd set, so a hard disk of the same make falls through; the id
    // lists need no flag.
    if (((Contains(model, u"SAMSUNG") || Contains(model, u"MZ-")) && asi.IsSsd) || variant3 ||
        IdsFrom(asi, 0, {9, 12, 178, 179, 180}) ||
        IdsFrom(asi, 0, {9, 12, 177, 178, 179, 180, 183}) ||
        IdsFrom(asi, 0, {9, 12, 175, 176, 177, 178, 179, 180}) ||
        IdsFrom(asi, 0, {5, 9, 12, 177, 179, 181, 182})) {
      SetProfile(asi, 6, u"SmartSamsung", true);
      if (variant3) asi.VendorVariant = 3;
      return true;
    }
  }
  // Tested before the name rule below, so a disk that fits both gets code 18 and not 8.
  if (IdsFrom(asi, 0, {1, 5, 9, 12, 160, 161, 163, 164, 165, 166, 167}) ||
      IdsFrom(asi, 0, {1, 5, 9, 12, 160, 161, 163, 148, 149, 150, 151})) {
    SetProfile(asi, 18, u"SmartMicronMU02", true);
    return true;
  }
  if (BeginsWithAny(upper, {u"P600", u"C600", u"M6-", u"M600", u"P500", u"C500", u"M5-",
                            u"M500", u"P400", u"C400", u"M4-", u"M400", u"P300", u"C300",
                            u"M3-", u"M300"}) ||
      (BeginsWith(upper, u"CT") && EndsWith(upper, u"SSD1")) ||
      BeginsWith(upper, u"CRUCIAL") || BeginsWith(upper, u"MICRON") ||
      IdsFrom(asi, 0, {1, 5, 9, 12, 170, 171, 172, 173, 174, 181, 183})) {
    SetProfile(asi, 8, u"SmartMicron", true);
    return true;
  }
  if (Contains(model, u"SandForce") ||
      (a[0].Id == 1 && (IdsFrom(asi, 1, {5, 9, 12, 13, 100, 170}) ||
                        IdsFrom(asi, 1, {5, 9, 12, 171, 172}) ||
                        IdsFrom(asi, 1, {2, 3, 5, 7, 8, 9, 10, 12, 167, 168, 169, 170, 173,
                                         175, 177})))) {
    SetProfile(asi, 7, u"SmartSandForce", true);
    return true;
  }
  // Takes its share of the OCZ names first; the next rule accepts every OCZ name that is left.
  if (BeginsWith(upper, u"OCZ") &&
      (BeginsWith(upper, u"OCZ-TRION") || IdsFrom(asi, 0, {1, 3, 4, 5, 9, 12, 232, 233}))) {
    SetProfile(asi, 9, u"SmartOcz", true);
    return true;
  }
  if (BeginsWith(upper, u"OCZ") || BeginsWith(upper, u"PANASONIC RP-SSB") ||
      IdsFrom(asi, 0, {5, 9, 12, 171, 174, 195, 196, 197, 198})) {
    SetProfile(asi, 14, u"SmartOczVector", true);
    return true;
  }
  if (BeginsWithAny(model, {u"PLEXTOR", u"LITEON", u"CV6-CQ", u"CSSD-S6T128NM3PQ",
                            u"CSSD-S6T256NM3PQ"}) ||
      IdsFrom(asi, 0, {1, 5, 9, 12, 177, 178, 181, 182})) {
    SetProfile(asi, 12, u"SmartPlextor", true);
    return true;
  }
  if (Contains(model, u"SanDisk")) {
    // Attribute 233 may stand at any index, so the whole table is searched. Its presence selects
    // both the section and the raw reading of the host counters.
    const bool gb = std::any_of(asi.Attribute.begin(), asi.Attribute.end(),
                                [](const SmartAttribute& x) { return x.Id == 233; });
    SetProfile(asi, 13, gb ? u"SmartSanDiskGb" : u"SmartSanDisk", true);
    if (gb) asi.VendorVariant = 3;
    return true;
  }
  if (a[0].Id == 1 && IdsFrom(asi, 1, {2, 3, 5, 7, 8, 9, 10, 12, 168})) {
    SetProfile(asi, 17, u"SmartKingston", false);
    asi.VendorVariant = 3;
    return true;
  }
  if (BeginsWith(model, u"TOSHIBA") && asi.IsSsd) {
    SetProfile(asi, 15, u"SmartToshiba", false);
    return true;
  }
  if (BeginsWith(model, u"Corsair")) {
    SetProfile(asi, 16, u"SmartCorsair", false);
    return true;
  }
  return false;
}

}  // namespace

void DiskAtaSmart::DetectSmartProfile(DiskSmartInfo& asi) {
  const base::string16& model = asi.Model;
  // Runs before ChooseProfile, whose rules for ST, WDC, SAMSUNG and TOSHIBA names depend on the
  // flag.
  if (BeginsWithAny(model, {u"OCZ", u"SPCC", u"PATRIOT", u"PHOTOFAST", u"STT_FTM",
                            u"Super Talent"}) ||
      Contains(model, u"Solid") || Contains(model, u"SSD") ||
      Contains(model, u"SiliconHardDisk"))
    asi.IsSsd = 1;

  // Without a rule only the section is set; SmartProfile stays as it was and no vendor values are
  // read.
  if (!ChooseProfile(asi)) {
    asi.SmartSection = asi.IsSsd ? u"SmartSsd" : u"Smart";
    return;
  }

  // The reported count is capped at the table size, so the loop cannot run past it.
  const size_t count = std::min<size_t>(asi.AttributeCount, DiskSmartInfo::kMaxAttributes);
  for (size_t i = 0; i < count; ++i) ApplyVendorValue(asi, asi.Attribute[i], false);
}
