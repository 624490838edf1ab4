#ifndef BASE_STRINGS_STRING_NUMBER_CONVERSIONS_H_
#define BASE_STRINGS_STRING_NUMBER_CONVERSIONS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/strings/string16.h"

namespace base {

// Numbers to decimal text.
std::string IntToString(int value);
string16 IntToString16(int value);
std::string UintToString(unsigned value);
std::string Int64ToString(int64_t value);
string16 Int64ToString16(int64_t value);
std::string Uint64ToString(uint64_t value);
string16 Uint64ToString16(uint64_t value);

std::string NumberToString(int value);
std::string NumberToString(unsigned value);
std::string NumberToString(long value);
std::string NumberToString(unsigned long value);
std::string NumberToString(long long value);
std::string NumberToString(unsigned long long value);
// Shortest text that reads back as the same double.
std::string NumberToString(double value);
string16 NumberToString16(int value);
string16 NumberToString16(unsigned value);
string16 NumberToString16(long value);
string16 NumberToString16(unsigned long value);
string16 NumberToString16(long long value);
string16 NumberToString16(unsigned long long value);
string16 NumberToString16(double value);

// Decimal text to numbers, strictly: optional '-' (signed types only) or '+',
// then digits, nothing else (no blanks, no trailing characters). On failure
// the result is false and |output| holds the best effort: the value of the
// leading valid part, or the limit of the type on overflow.
bool StringToInt(std::string_view input, int* output);
bool StringToInt(StringPiece16 input, int* output);
bool StringToUint(std::string_view input, unsigned* output);
bool StringToUint(StringPiece16 input, unsigned* output);
bool StringToInt64(std::string_view input, int64_t* output);
bool StringToInt64(StringPiece16 input, int64_t* output);
bool StringToUint64(std::string_view input, uint64_t* output);
bool StringToUint64(StringPiece16 input, uint64_t* output);
bool StringToSizeT(std::string_view input, size_t* output);
// The whole text must be a number (no blanks around it); false on overflow.
bool StringToDouble(std::string_view input, double* output);

// Bytes to upper-case hexadecimal text ("0A1B").
std::string HexEncode(const void* bytes, size_t size);
std::string HexEncode(std::string_view bytes);
// Hexadecimal text (optional "0x", upper or lower case) to numbers; strict as
// above.
bool HexStringToInt(std::string_view input, int* output);
bool HexStringToUInt(std::string_view input, uint32_t* output);
bool HexStringToUInt64(std::string_view input, uint64_t* output);
// An even number of hexadecimal digits to bytes (appended to |output|).
bool HexStringToBytes(std::string_view input, std::vector<uint8_t>* output);

}  // namespace base

#endif  // BASE_STRINGS_STRING_NUMBER_CONVERSIONS_H_
