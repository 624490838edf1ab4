#ifndef COMMON_NUMBER_TEXT_H_
#define COMMON_NUMBER_TEXT_H_

#include <stddef.h>
#include <stdint.h>

#include "base/strings/string16.h"

// Decimal digits, NUL-terminated, into a caller's buffer of |size| units
// (22 always suffice). False, writing nothing, when they do not fit.
bool UInt64ToDecimal(uint64_t value, char16_t* buffer, size_t size);
bool Int64ToDecimal(int64_t value, char16_t* buffer, size_t size);

base::string16 UInt64ToWide(uint64_t value);
base::string16 Int64ToWide(int64_t value);
base::string16 UIntToWide(uint32_t value);
base::string16 IntToWide(int32_t value);
// Through a wide string stream; false when the stream fails.
bool IntToWideStream(int32_t value, base::string16& out);

// Eight upper-case hexadecimal digits.
base::string16 UIntToHex8(uint32_t value);

// Leading decimal digits (wrap-around, no sign); |end| gets where it stopped.
uint64_t ParseDecimalUInt64(const char16_t* text, const char16_t** end);
// Optional leading '-', then digits; 0 for a missing or empty text.
int64_t ParseInt64(const char16_t* text);

#endif  // COMMON_NUMBER_TEXT_H_
