#include "model/disklib/DiskText.h"

#include <cstdio>

namespace disktext {
namespace {
bool IsBlank(char16_t c) { return c == u' ' || c == u'\r' || c == u'\t' || c == u'\n'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
size_t SkipSpaces(base::StringPiece16 text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  return i;
}
}  // namespace

base::string16 ToUpperAscii(base::StringPiece16 text) {
  base::string16 out(text);
  for (auto& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return out;
}

base::string16 TrimBlanks(base::StringPiece16 text) {
  size_t b = 0;
  while (b < text.size() && IsBlank(text[b])) ++b;
  return TrimBlanksRight(text.substr(b));
}

base::string16 TrimBlanksRight(base::StringPiece16 text) {
  size_t e = text.size();
  while (e > 0 && IsBlank(text[e - 1])) --e;
  return base::string16(text.substr(0, e));
}

int64_t ReadInt(base::StringPiece16 text) {
  size_t i = SkipSpaces(text);
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t v = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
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
    for (++i; i < text.size() && IsDigit(text[i]); ++i, scale /= 10) v += (text[i] - u'0') * scale;
  }
  return negative ? -v : v;
}

base::string16 Wide(std::string_view ascii) {
  base::string16 out;
  out.reserve(ascii.size());
  for (char c : ascii) out.push_back(static_cast<unsigned char>(c));
  return out;
}

base::string16 Decimal(int64_t value) { return Wide(std::to_string(value)); }

base::string16 Hex(uint32_t value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof(buf), "%0*X", width, value);
  return Wide(buf);
}

}  // namespace disktext
