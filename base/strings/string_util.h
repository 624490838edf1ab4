#ifndef BASE_STRINGS_STRING_UTIL_H_
#define BASE_STRINGS_STRING_UTIL_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/strings/string16.h"

namespace base {

// Case changes and comparisons touch ASCII letters only.
char ToLowerASCII(char c);
char16 ToLowerASCII(char16 c);
char ToUpperASCII(char c);
char16 ToUpperASCII(char16 c);
std::string ToLowerASCII(std::string_view s);
string16 ToLowerASCII(StringPiece16 s);
std::string ToUpperASCII(std::string_view s);
string16 ToUpperASCII(StringPiece16 s);
bool EqualsCaseInsensitiveASCII(std::string_view a, std::string_view b);
bool EqualsCaseInsensitiveASCII(StringPiece16 a, StringPiece16 b);
// Compares |str| with |lowercase_ascii|, ignoring the case of |str|.
bool LowerCaseEqualsASCII(StringPiece16 str, std::string_view lowercase_ascii);

enum class CompareCase { SENSITIVE, INSENSITIVE_ASCII };
bool StartsWith(std::string_view str, std::string_view search, CompareCase c = CompareCase::SENSITIVE);
bool StartsWith(StringPiece16 str, StringPiece16 search, CompareCase c = CompareCase::SENSITIVE);
bool EndsWith(std::string_view str, std::string_view search, CompareCase c = CompareCase::SENSITIVE);
bool EndsWith(StringPiece16 str, StringPiece16 search, CompareCase c = CompareCase::SENSITIVE);

enum TrimPositions { TRIM_NONE = 0, TRIM_LEADING = 1, TRIM_TRAILING = 2, TRIM_ALL = 3 };
// ASCII white space: ' ', '\t', '\n', '\v', '\f', '\r'.
std::string TrimWhitespaceASCII(std::string_view input, TrimPositions positions = TRIM_ALL);
string16 TrimWhitespace(StringPiece16 input, TrimPositions positions = TRIM_ALL);
// Removes the characters of |trim_chars| from the given ends.
std::string TrimString(std::string_view input, std::string_view trim_chars,
                       TrimPositions positions = TRIM_ALL);
string16 TrimString(StringPiece16 input, StringPiece16 trim_chars,
                    TrimPositions positions = TRIM_ALL);

// Replaces every occurrence of |find| (non-empty) at or after |start_offset|.
void ReplaceSubstringsAfterOffset(std::string* str, size_t start_offset,
                                  std::string_view find, std::string_view replace_with);
void ReplaceSubstringsAfterOffset(string16* str, size_t start_offset,
                                  StringPiece16 find, StringPiece16 replace_with);
// Replaces each character of |chars| with |replace_with|.
std::string ReplaceChars(std::string_view input, std::string_view chars, std::string_view replace_with);
string16 ReplaceChars(StringPiece16 input, StringPiece16 chars, StringPiece16 replace_with);

enum class WhitespaceHandling { KEEP_WHITESPACE, TRIM_WHITESPACE };
enum class SplitResult { SPLIT_WANT_ALL, SPLIT_WANT_NONEMPTY };
// Splits at any character of |separators|.
std::vector<std::string> SplitString(std::string_view input, std::string_view separators,
                                     WhitespaceHandling whitespace, SplitResult result);
std::vector<string16> SplitString(StringPiece16 input, StringPiece16 separators,
                                  WhitespaceHandling whitespace, SplitResult result);
std::string JoinString(const std::vector<std::string>& parts, std::string_view separator);
string16 JoinString(const std::vector<string16>& parts, StringPiece16 separator);

// Compares two wide texts ignoring ASCII case; <0, 0, >0.
int CompareCaseInsensitiveASCII(StringPiece16 a, StringPiece16 b);

}  // namespace base

#endif  // BASE_STRINGS_STRING_UTIL_H_
