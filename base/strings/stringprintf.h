#ifndef BASE_STRINGS_STRINGPRINTF_H_
#define BASE_STRINGS_STRINGPRINTF_H_

#include <cstdarg>
#include <string>

#include "base/strings/string16.h"

namespace base {

// Wide formatting with the meanings of the Windows wide printf family, so
// the program's format texts are used as they stand. Each conversion takes
// this C argument (after the usual promotions):
//
//   %s  %ls  %ws    const char16_t*   wide string (null prints "(null)")
//   %S  %hs         const char*       narrow string, read as UTF-8
//   %c  %lc  %wc    int               one UTF-16 unit (pass a char16_t)
//   %C  %hc         int               one narrow character (pass a char)
//   %d  %i          int
//   %u  %x  %X  %o  unsigned int
//   %ld %li         long              (%lu %lx %lX: unsigned long)
//   %hd             int, shown as short (%hu %hx %hX: unsigned short)
//   %I64d %I64i     int64_t           (%I64u %I64x %I64X: uint64_t)
//   %lld %lli       long long         (%llu %llx %llX: unsigned long long)
//   %I32d %I32u     int32_t / uint32_t
//   %zu %zd         size_t / ptrdiff_t
//   %f %F %e %E %g %G   double        (%.1f, %10.3f ...)
//   %p              const void*
//   %%              a '%'
//
// Flags '-', '0', '+', ' ' and '#', a width and a precision (digits or '*',
// taking an int) are accepted. Widths and string precisions count UTF-16
// units. An unknown conversion is copied to the output as written.
string16 StringPrintf(const char16_t* format, ...);
string16 StringPrintV(const char16_t* format, va_list ap);
void StringAppendF(string16* dst, const char16_t* format, ...);
void StringAppendV(string16* dst, const char16_t* format, va_list ap);

// Narrow formatting with the C library's printf meanings (%s is const char*).
std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string StringPrintV(const char* format, va_list ap) __attribute__((format(printf, 1, 0)));
void StringAppendF(std::string* dst, const char* format, ...) __attribute__((format(printf, 2, 3)));
void StringAppendV(std::string* dst, const char* format, va_list ap) __attribute__((format(printf, 2, 0)));

}  // namespace base

#endif  // BASE_STRINGS_STRINGPRINTF_H_
