/*
 * Implements the ASCII parsing, trimming and formatting helpers; the number readers stop at the
 * first character that does not fit and report no error.
 */
#include "model/disklib/DiskText.h"

#include <cstdio>

#include "base/strings/string_util.h"
#include "base/strings/utf_string_conversions.h"

namespace disktext {
namespace {
constexpr char16_t kBlanks[] = u" \r\t\n";
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
size_t SkipSpaces(base::StringPiece16 text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  return i;
}
}  // namespace

base::string16 ToUpperAscii(base::StringPiece16 text) { return base::ToUpperASCII(text); }

base::string16 TrimBlanks(base::StringPiece16 text) { return base::TrimString(text, kBlanks); }

base::string16 TrimBlanksRight(base::StringPiece16 text) {
  return base::TrimString(text, kBlanks, base::TRIM_TRAILING);
}

int64_t ReadInt(base::StringPiece16 text) {
  size_t i = SkipSpaces(text);
  bool negative = false;
  // A sign is consumed only once, so "--5" reads as 0.
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t v = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    // Further digits are skipped once the value reaches 10^12, which prevents overflow: twenty
    // nines give 9,999,999,999,999.
    if (v < 1000000000000LL) v = v * 10 + (text[i] - u'0');
  }
  return negative ? -v : v;
}

double ReadFraction(base::StringPiece16 text) {
  size_t i = SkipSpaces(text);
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  double v = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) v = v * 10 + (text[i] - u'0');
  if (i < text.size() && text[i] == u'.') {
    double scale = 0.1;
    // Each digit weighs a tenth of the one before: "1.05" adds 0 * 0.1, then 5 * 0.01.
    for (++i; i < text.size() && IsDigit(text[i]); ++i, scale /= 10) v += (text[i] - u'0') * scale;
  }
  return negative ? -v : v;
}

base::string16 Wide(std::string_view ascii) { return base::ASCIIToUTF16(ascii); }

base::string16 Decimal(int64_t value) { return Wide(std::to_string(value)); }

base::string16 Hex(uint32_t value, int width) {
  // The width is a minimum, not a cut: 0x1F with width 4 gives "001F", while 0x12345 keeps all
  // five digits. The buffer holds widths up to 15.
  char buf[16];
  std::snprintf(buf, sizeof(buf), "%0*X", width, value);
  return Wide(buf);
}

}  // namespace disktext
