#include "base/strings/utf_string_conversions.h"

#include <cstdint>

namespace base {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at |i|; malformed input yields U+FFFD and consumes
// the longest maximal subpart (at least one byte).
char32_t DecodeUTF8(std::string_view s, size_t* i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t lead = byte(*i);
  ++*i;
  if (lead < 0x80)
    return lead;
  int needed;
  char32_t cp;
  uint8_t lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < needed; ++k) {
    if (*i >= s.size())
      return kReplacement;
    uint8_t b = byte(*i);
    if (b < lo || b > hi)
      return kReplacement;
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    ++*i;
  }
  return cp;
}

void AppendUTF8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

string16 UTF8ToUTF16(std::string_view utf8) {
  string16 out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = DecodeUTF8(utf8, &i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string UTF16ToUTF8(StringPiece16 utf16) {
  std::string out;
  out.reserve(utf16.size() * 3 / 2);
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
        char32_t cp = 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
        AppendUTF8(cp, &out);
        ++i;
      } else {
        AppendUTF8(kReplacement, &out);
      }
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      AppendUTF8(kReplacement, &out);
    } else {
      AppendUTF8(u, &out);
    }
  }
  return out;
}

string16 ASCIIToUTF16(std::string_view ascii) {
  string16 out;
  out.reserve(ascii.size());
  for (char c : ascii)
    out.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
  return out;
}

std::string UTF16ToASCII(StringPiece16 utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (char16_t c : utf16)
    out.push_back(static_cast<char>(c & 0xFF));
  return out;
}

bool IsStringASCII(std::string_view s) {
  for (char c : s)
    if (static_cast<uint8_t>(c) >= 0x80)
      return false;
  return true;
}

bool IsStringASCII(StringPiece16 s) {
  for (char16_t c : s)
    if (c >= 0x80)
      return false;
  return true;
}

}  // namespace base
