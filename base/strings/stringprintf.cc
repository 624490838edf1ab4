#include "base/strings/stringprintf.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/strings/utf_string_conversions.h"

namespace base {

namespace {

struct Spec {
  std::string flags;
  int width = -1;
  int precision = -1;
  bool left = false;
  bool zero = false;
  std::string length;  // "", "h", "hh", "l", "ll", "w", "I64", "I32", "I", "z", "t", "j", "L"
};

// Formats one numeric conversion with the C library.
template <typename T>
void AppendNumber(string16* out, const Spec& spec, const char* native_length, char conv, T value) {
  std::string fmt(1, '%');
  fmt += spec.flags;
  if (spec.width >= 0)
    fmt += std::to_string(spec.width);
  if (spec.precision >= 0) {
    fmt += '.';
    fmt += std::to_string(spec.precision);
  }
  fmt += native_length;
  fmt += conv;
  char stack_buf[128];
  int n = std::snprintf(stack_buf, sizeof(stack_buf), fmt.c_str(), value);
  if (n < 0)
    return;
  if (static_cast<size_t>(n) < sizeof(stack_buf)) {
    out->append(ASCIIToUTF16(std::string_view(stack_buf, n)));
    return;
  }
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::snprintf(buf.data(), buf.size(), fmt.c_str(), value);
  out->append(ASCIIToUTF16(std::string_view(buf.data(), n)));
}

void AppendPadded(string16* out, const Spec& spec, StringPiece16 text) {
  size_t pad = spec.width > 0 && static_cast<size_t>(spec.width) > text.size()
                   ? static_cast<size_t>(spec.width) - text.size()
                   : 0;
  if (!spec.left)
    out->append(pad, spec.zero ? u'0' : u' ');
  out->append(text);
  if (spec.left)
    out->append(pad, u' ');
}

bool IsWideLength(const std::string& length) { return length == "l" || length == "w"; }
bool IsNarrowLength(const std::string& length) { return length == "h"; }

}  // namespace

void StringAppendV(string16* dst, const char16_t* format, va_list ap_in) {
  if (!format)
    return;
  va_list ap;
  va_copy(ap, ap_in);
  const char16_t* p = format;
  while (*p) {
    if (*p != u'%') {
      dst->push_back(*p++);
      continue;
    }
    const char16_t* start = p++;
    if (*p == u'%') {
      dst->push_back(u'%');
      ++p;
      continue;
    }
    Spec spec;
    for (;; ++p) {
      if (*p == u'-') spec.left = true;
      else if (*p == u'0') spec.zero = true;
      else if (*p == u'+' || *p == u' ' || *p == u'#') {}
      else break;
      spec.flags.push_back(static_cast<char>(*p));
    }
    if (*p == u'*') {
      spec.width = va_arg(ap, int);
      if (spec.width < 0) {
        spec.left = true;
        spec.flags.push_back('-');
        spec.width = -spec.width;
      }
      ++p;
    } else {
      while (*p >= u'0' && *p <= u'9') {
        spec.width = (spec.width < 0 ? 0 : spec.width) * 10 + (*p - u'0');
        if (spec.width > 100000) spec.width = 100000;
        ++p;
      }
    }
    if (*p == u'.') {
      ++p;
      spec.precision = 0;
      if (*p == u'*') {
        spec.precision = va_arg(ap, int);
        if (spec.precision < 0) spec.precision = -1;
        ++p;
      } else {
        while (*p >= u'0' && *p <= u'9') {
          spec.precision = spec.precision * 10 + (*p - u'0');
          if (spec.precision > 100000) spec.precision = 100000;
          ++p;
        }
      }
    }
    if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') { spec.length = "I64"; p += 3; }
    else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') { spec.length = "I32"; p += 3; }
    else if (p[0] == u'h' && p[1] == u'h') { spec.length = "hh"; p += 2; }
    else if (p[0] == u'l' && p[1] == u'l') { spec.length = "ll"; p += 2; }
    else if (*p == u'h' || *p == u'l' || *p == u'w' || *p == u'I' || *p == u'z' || *p == u't' ||
             *p == u'j' || *p == u'L') {
      spec.length = std::string(1, static_cast<char>(*p));
      ++p;
    }
    const char16_t conv = *p;
    if (conv == 0) {
      dst->append(start, p);
      break;
    }
    ++p;
    const std::string& len = spec.length;
    switch (conv) {
      case u'd':
      case u'i': {
        char c = static_cast<char>(conv);
        if (len == "I64") AppendNumber(dst, spec, "ll", c, static_cast<long long>(va_arg(ap, int64_t)));
        else if (len == "ll") AppendNumber(dst, spec, "ll", c, va_arg(ap, long long));
        else if (len == "l") AppendNumber(dst, spec, "l", c, va_arg(ap, long));
        else if (len == "I" || len == "z" || len == "t") AppendNumber(dst, spec, "t", c, va_arg(ap, std::ptrdiff_t));
        else if (len == "j") AppendNumber(dst, spec, "j", c, va_arg(ap, intmax_t));
        else if (len == "h") AppendNumber(dst, spec, "h", c, va_arg(ap, int));
        else if (len == "hh") AppendNumber(dst, spec, "hh", c, va_arg(ap, int));
        else AppendNumber(dst, spec, "", c, va_arg(ap, int));
        break;
      }
      case u'u':
      case u'x':
      case u'X':
      case u'o': {
        char c = static_cast<char>(conv);
        if (len == "I64") AppendNumber(dst, spec, "ll", c, static_cast<unsigned long long>(va_arg(ap, uint64_t)));
        else if (len == "ll") AppendNumber(dst, spec, "ll", c, va_arg(ap, unsigned long long));
        else if (len == "l") AppendNumber(dst, spec, "l", c, va_arg(ap, unsigned long));
        else if (len == "I" || len == "z" || len == "t") AppendNumber(dst, spec, "z", c, va_arg(ap, size_t));
        else if (len == "j") AppendNumber(dst, spec, "j", c, va_arg(ap, uintmax_t));
        else if (len == "h") AppendNumber(dst, spec, "h", c, va_arg(ap, unsigned int));
        else if (len == "hh") AppendNumber(dst, spec, "hh", c, va_arg(ap, unsigned int));
        else AppendNumber(dst, spec, "", c, va_arg(ap, unsigned int));
        break;
      }
      case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A': {
        char c = static_cast<char>(conv);
        if (len == "L") AppendNumber(dst, spec, "L", c, va_arg(ap, long double));
        else AppendNumber(dst, spec, "", c, va_arg(ap, double));
        break;
      }
      case u'p': {
        Spec plain = spec;
        AppendNumber(dst, plain, "", 'p', va_arg(ap, void*));
        break;
      }
      case u'n': {
        (void)va_arg(ap, void*);  // never written
        break;
      }
      case u's':
      case u'S': {
        bool wide = conv == u's' ? !IsNarrowLength(len) : IsWideLength(len);
        string16 text;
        if (wide) {
          const char16_t* s = va_arg(ap, const char16_t*);
          if (!s) s = u"(null)";
          size_t n = 0;
          while ((spec.precision < 0 || n < static_cast<size_t>(spec.precision)) && s[n]) ++n;
          if (n > 0 && spec.precision >= 0 && s[n] && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF)
            --n;  // do not split a surrogate pair
          text.assign(s, n);
        } else {
          const char* s = va_arg(ap, const char*);
          if (!s) s = "(null)";
          text = UTF8ToUTF16(s);
          if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision)) {
            size_t n = static_cast<size_t>(spec.precision);
            if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
            text.resize(n);
          }
        }
        AppendPadded(dst, spec, text);
        break;
      }
      case u'c':
      case u'C': {
        bool wide = conv == u'c' ? !IsNarrowLength(len) : IsWideLength(len);
        int value = va_arg(ap, int);
        char16_t unit = wide ? static_cast<char16_t>(value)
                             : static_cast<char16_t>(static_cast<unsigned char>(value));
        AppendPadded(dst, spec, StringPiece16(&unit, 1));
        break;
      }
      default:
        dst->append(start, p);
        break;
    }
  }
  va_end(ap);
}

string16 StringPrintV(const char16_t* format, va_list ap) {
  string16 out;
  StringAppendV(&out, format, ap);
  return out;
}

string16 StringPrintf(const char16_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  string16 out;
  StringAppendV(&out, format, ap);
  va_end(ap);
  return out;
}

void StringAppendF(string16* dst, const char16_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  StringAppendV(dst, format, ap);
  va_end(ap);
}

void StringAppendV(std::string* dst, const char* format, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  char stack_buf[256];
  int n = std::vsnprintf(stack_buf, sizeof(stack_buf), format, copy);
  va_end(copy);
  if (n < 0)
    return;
  if (static_cast<size_t>(n) < sizeof(stack_buf)) {
    dst->append(stack_buf, n);
    return;
  }
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  va_copy(copy, ap);
  std::vsnprintf(buf.data(), buf.size(), format, copy);
  va_end(copy);
  dst->append(buf.data(), n);
}

std::string StringPrintV(const char* format, va_list ap) {
  std::string out;
  StringAppendV(&out, format, ap);
  return out;
}

std::string StringPrintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string out;
  StringAppendV(&out, format, ap);
  va_end(ap);
  return out;
}

void StringAppendF(std::string* dst, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  StringAppendV(dst, format, ap);
  va_end(ap);
}

}  // namespace base
