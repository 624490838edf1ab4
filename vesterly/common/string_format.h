#ifndef COMMON_STRING_FORMAT_H_
#define COMMON_STRING_FORMAT_H_

#include <stddef.h>

#include "base/strings/string16.h"

// printf-style wide formatting with the Windows wide meanings (%s wide,
// %S narrow UTF-8, %I64d ...; see base/strings/stringprintf.h).

// Any length; empty for a missing or empty format.
base::string16 FormatWide(const char16_t* format, ...);

// Replaces |out| with the text; a missing or empty format leaves it
// unchanged.
void StringFormat(base::string16& out, const char16_t* format, ...);

// Formats into |buffer| of |size| units, always NUL-terminated: 0 when the
// text fit, 1 when it was cut to fit, -1 for a missing buffer or format or
// a size of 0.
int FormatToBuffer(char16_t* buffer, size_t size, const char16_t* format, ...);

#endif  // COMMON_STRING_FORMAT_H_
