#ifndef VESTERLY_MODEL_DISKLIB_VENDORVALUES_H_
#define VESTERLY_MODEL_DISKLIB_VENDORVALUES_H_

#include "model/disklib/DiskSmartInfo.h"

// Life and host read/write totals that a vendor profile keeps in attribute
// |a|. |withId247| adds the Kingston life attribute known to the parser only.
void ApplyVendorValue(DiskSmartInfo& asi, const SmartAttribute& a, bool withId247);

// raw48 * 512 / 2^30, low 32 bits as a signed value.
int32_t GigabytesOf512(uint64_t raw48);

#endif  // VESTERLY_MODEL_DISKLIB_VENDORVALUES_H_
