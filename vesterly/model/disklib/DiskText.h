#ifndef VESTERLY_MODEL_DISKLIB_DISKTEXT_H_
#define VESTERLY_MODEL_DISKLIB_DISKTEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/strings/string16.h"

// Small text helpers of the disk code (ASCII rules on wide text).
namespace disktext {

inline bool BeginsWith(base::StringPiece16 text, base::StringPiece16 prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
inline bool Contains(base::StringPiece16 text, base::StringPiece16 part) {
  return text.find(part) != base::StringPiece16::npos;
}
base::string16 ToUpperAscii(base::StringPiece16 text);
// Removes spaces, CR, tabs and LF at both ends (or only the end).
base::string16 TrimBlanks(base::StringPiece16 text);
base::string16 TrimBlanksRight(base::StringPiece16 text);
// Leading decimal integer (optional sign, then digits) after blanks; 0 when none.
int64_t ReadInt(base::StringPiece16 text);
// Leading decimal fraction ("1.05") after blanks; 0 when none.
double ReadFraction(base::StringPiece16 text);
// ASCII text widened unit by unit.
base::string16 Wide(std::string_view ascii);
// "%d", "%02X" and "%04X" forms.
base::string16 Decimal(int64_t value);
base::string16 Hex(uint32_t value, int width);

}  // namespace disktext

#endif  // VESTERLY_MODEL_DISKLIB_DISKTEXT_H_
