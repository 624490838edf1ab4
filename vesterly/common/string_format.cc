/*
 * Formats printf-style wide text through base::StringPrintV, returning it, assigning it to a
 * string or cutting it to a fixed buffer.
 */
#include "common/string_format.h"

#include <stdarg.h>
#include <string.h>

#include "base/strings/stringprintf.h"

base::string16 FormatWide(const char16_t* format, ...) {
  if (!format || !*format)
    return base::string16();
  va_list ap;
  va_start(ap, format);
  base::string16 out = base::StringPrintV(format, ap);
  va_end(ap);
  return out;
}

void StringFormat(base::string16& out, const char16_t* format, ...) {
  if (!format || !*format)
    return;
  va_list ap;
  va_start(ap, format);
  // The text is complete before |out| is assigned, so |out|'s own characters may be among the
  // arguments.
  out = base::StringPrintV(format, ap);
  va_end(ap);
}

int FormatToBuffer(char16_t* buffer, size_t size, const char16_t* format,
                   ...) {
  if (!buffer || size == 0 || !format)
    return -1;
  va_list ap;
  va_start(ap, format);
  base::string16 text = base::StringPrintV(format, ap);
  va_end(ap);
  // Strictly less, to keep one unit for the NUL: with size 4, "abc" fits, while "abcd" is stored
  // as "abc" and returns 1.
  const bool fits = text.size() < size;
  size_t n = fits ? text.size() : size - 1;
  // Never leave half of a surrogate pair at the cut.
  if (!fits && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF)
    --n;
  memcpy(buffer, text.data(), n * sizeof(char16_t));
  buffer[n] = 0;
  return fits ? 0 : 1;
}
