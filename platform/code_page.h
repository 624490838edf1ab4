#ifndef PLATFORM_CODE_PAGE_H_
#define PLATFORM_CODE_PAGE_H_

#include <string>
#include <string_view>

#include "base/strings/string16.h"

namespace plat {

// Code-page numbers as the program knows them. The "ANSI" code page of this
// system is 936 (GBK).
inline constexpr unsigned int CP_ACP = 936;
inline constexpr unsigned int CP_UTF8 = 65001;

// Conversions between an 8-bit code page (CP_ACP/936 or CP_UTF8) and UTF-16,
// done by glibc iconv. Every byte or unit of the input is converted, NULs
// included; the caller cuts at a NUL if it wants to.
//
// Malformed input:
//  - lenient (strict == false): each byte that does not start a valid
//    sequence of the source (a bad UTF-8 or GBK byte, a truncated sequence
//    at the end, an overlong form or an encoded surrogate in UTF-8) becomes
//    U+FFFD and conversion goes on with the next byte. A lone UTF-16
//    surrogate becomes U+FFFD in UTF-8 output; a character that GBK cannot
//    represent becomes '?'.
//  - strict (strict == true): the conversion fails on the first such input.
// Returns false (and leaves |out| untouched) for an unknown code page, for
// malformed input in strict mode and when iconv is unavailable.
bool MultiByteToWide(unsigned int code_page, std::string_view in,
                     base::string16* out, bool strict = false);
bool WideToMultiByte(unsigned int code_page, base::StringPiece16 in,
                     std::string* out, bool strict = false);

// Lenient conversions with the ANSI code page; empty on failure.
base::string16 AnsiToWide(std::string_view ansi);
std::string WideToAnsi(base::StringPiece16 wide);

}  // namespace plat

#endif  // PLATFORM_CODE_PAGE_H_
