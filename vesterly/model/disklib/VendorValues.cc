/*
 * Turns single SMART attributes into the life, host reads and host writes of a disk.
 * ApplyVendorValue switches on the attribute id and then on the profile code, since one id means
 * different things under different profiles. The code, VendorVariant and IsRawAttributeValues must
 * therefore be set before the first call. Ids or profiles without a match change nothing.
 */
#include "model/disklib/VendorValues.h"

#include <initializer_list>

namespace {

void TakeLife(DiskSmartInfo& asi, const SmartAttribute& a) {
  // A value above 100 is no percentage and leaves the earlier life in place.
  if (a.CurrentValue <= 100) asi.Life = a.CurrentValue;
}

// raw32 read as signed, times 1/32, truncated toward zero.
int32_t ThirtySecond(uint32_t raw32) {
  // Raw 100 gives 3.125 and so 3; raw 0xFFFFFFFF is -1 and gives 0.
  return static_cast<int32_t>(static_cast<double>(static_cast<int32_t>(raw32)) * 0.03125);
}

// raw32 * 32 / 1024 in 32-bit two's-complement arithmetic, without signed overflow.
int32_t Times32Over1024(uint32_t raw32) {
  // The product wraps before the division: raw 100 gives 3200 / 1024 = 3, but raw 0x04000000
  // becomes 0x80000000 and gives -2097152.
  return static_cast<int32_t>(raw32 * 32u) / 1024;
}

bool Is(int32_t v, std::initializer_list<int32_t> set) {
  for (int32_t s : set)
    if (v == s) return true;
  return false;
}

// Host counter of attributes 241/242; false when the profile keeps none there.
bool HostCount(const DiskSmartInfo& asi, const SmartAttribute& a, int32_t* out) {
  const int32_t p = asi.SmartProfile;
  // Variant 3 changes the unit for profiles 6, 13 and 15; for 15 it has to be tested before the
  // general case.
  const bool v3 = asi.VendorVariant == 3;
  if (p == 15 && v3) {
    *out = static_cast<int32_t>(a.Raw32());
  } else if (p == 5 || p == 15) {
    *out = ThirtySecond(a.Raw32());
  } else if (Is(p, {7, 14, 16, 17})) {
    *out = static_cast<int32_t>(a.Raw32());
  } else if (p == 6 || p == 13) {
    *out = v3 ? static_cast<int32_t>(a.Raw32()) : GigabytesOf512(a.Raw48());
  } else if (p == 11) {
    *out = GigabytesOf512(a.Raw48());
  } else if (p == 12 || p == 18) {
    *out = Times32Over1024(a.Raw32());
  } else {
    // |*out| is not written here, so callers may use it only after true.
    return false;
  }
  return true;
}

}  // namespace

int32_t GigabytesOf512(uint64_t raw48) {
  raw48 &= 0xFFFFFFFFFFFFull;
  // With 48 bits kept, the product stays below 2^57 and the result below 2^27, so it is never
  // negative. 2097152 units give 1.
  return static_cast<int32_t>(static_cast<uint32_t>((raw48 * 512u) >> 30));
}

void ApplyVendorValue(DiskSmartInfo& asi, const SmartAttribute& a, bool withId247) {
  const int32_t p = asi.SmartProfile;
  switch (a.Id) {
    case 169:
      if (p == 18) TakeLife(asi, a);
      break;
    case 170:
      if (p == 4 && asi.IsRawAttributeValues == 0) TakeLife(asi, a);
      break;
    case 179:
    case 180:
      // When both ids are present, the one applied later wins.
      if (p == 6) TakeLife(asi, a);
      break;
    case 187:
      if (p == 2) TakeLife(asi, a);
      break;
    case 198:
      if (p == 14) asi.HostReads = static_cast<int32_t>(a.Raw32());
      break;
    case 199:
      if (p == 14) asi.HostWrites = static_cast<int32_t>(a.Raw32());
      break;
    case 202:
      if (p == 8) TakeLife(asi, a);
      break;
    case 209:
      if (p == 3) TakeLife(asi, a);
      break;
    case 225:
      if (p == 5) asi.HostWrites = ThirtySecond(a.Raw32());
      break;
    case 231:
      if (Is(p, {7, 16, 17})) TakeLife(asi, a);
      break;
    case 232:
      if (Is(p, {5, 12, 13})) TakeLife(asi, a);
      else if (p == 9) asi.HostWrites = GigabytesOf512(a.Raw48());
      break;
    case 233:
      if (p == 9 || p == 14) TakeLife(asi, a);
      break;
    case 241: {
      int32_t v;
      if (HostCount(asi, a, &v)) asi.HostWrites = v;
      break;
    }
    case 242: {
      int32_t v;
      // Profile 8 keeps a life value here, so its HostReads is not set.
      if (p == 8) TakeLife(asi, a);
      else if (HostCount(asi, a, &v)) asi.HostReads = v;
      break;
    }
    case 246:
      if (p == 8) asi.HostWrites = GigabytesOf512(a.Raw48());
      break;
    case 247:
      if (withId247 && p == 17) TakeLife(asi, a);
      break;
    default:
      break;
  }
}
