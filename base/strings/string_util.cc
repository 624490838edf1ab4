/*
 * Provides ASCII-minded text helpers for narrow and UTF-16 strings: changing case, comparing,
 * trimming, replacing, splitting and joining. Shared templates in the unnamed namespace do the
 * work for both character types, and the public overloads forward to them; two wide comparisons
 * have loops of their own. No locale is consulted and no state is kept between calls. Results are
 * new strings, except that ReplaceSubstringsAfterOffset edits its string in place.
 */
#include "base/strings/string_util.h"

namespace base {

namespace {

template <typename Char>
Char Lower(Char c) {
  // The two cases lie 32 apart in ASCII, so 'A' (65) becomes 'a' (97). Bytes of multi-byte UTF-8
  // characters and wide units above 127 are outside the range and pass unchanged.
  return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c + ('a' - 'A')) : c;
}

template <typename Char>
Char Upper(Char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<Char>(c - ('a' - 'A')) : c;
}

template <typename Char>
bool IsAsciiWhitespace(Char c) {
  // Other Unicode blanks, such as the no-break space, do not count.
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <typename View>
std::basic_string<typename View::value_type> LowerT(View s) {
  std::basic_string<typename View::value_type> out(s);
  for (auto& c : out)
    c = Lower(c);
  return out;
}

template <typename View>
std::basic_string<typename View::value_type> UpperT(View s) {
  std::basic_string<typename View::value_type> out(s);
  for (auto& c : out)
    c = Upper(c);
  return out;
}

template <typename View>
bool EqualsCaseT(View a, View b) {
  // Changing ASCII case never alters the length, so texts of different sizes cannot be equal.
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i]))
      return false;
  return true;
}

template <typename View>
bool StartsWithT(View str, View search, CompareCase c) {
  // An empty |search| gets past this and matches every text.
  if (search.size() > str.size())
    return false;
  View head = str.substr(0, search.size());
  return c == CompareCase::SENSITIVE ? head == search : EqualsCaseT(head, search);
}

template <typename View>
bool EndsWithT(View str, View search, CompareCase c) {
  // Without this check the subtraction below would wrap around and substr would throw.
  if (search.size() > str.size())
    return false;
  View tail = str.substr(str.size() - search.size());
  return c == CompareCase::SENSITIVE ? tail == search : EqualsCaseT(tail, search);
}

template <typename View, typename Pred>
std::basic_string<typename View::value_type> TrimT(View input, TrimPositions positions, Pred trim) {
  // The kept part is [begin, end). Both loops stop when the two meet, so text made up only of
  // trimmed characters ends as an empty range instead of running past the other side.
  size_t begin = 0, end = input.size();
  // |positions| is a bit set: TRIM_ALL (3) holds both bits and runs both loops, TRIM_NONE runs
  // neither and the input is copied whole.
  if (positions & TRIM_LEADING)
    while (begin < end && trim(input[begin]))
      ++begin;
  if (positions & TRIM_TRAILING)
    while (end > begin && trim(input[end - 1]))
      --end;
  return std::basic_string<typename View::value_type>(input.substr(begin, end - begin));
}

template <typename Str, typename View>
void ReplaceT(Str* str, size_t start_offset, View find, View replace_with) {
  // An empty |find| would match at every position, and the loop below would never end.
  if (find.empty())
    return;
  size_t pos = start_offset;
  // A start offset beyond the end finds nothing and leaves the string as it is.
  while ((pos = str->find(find, pos)) != Str::npos) {
    str->replace(pos, find.size(), replace_with);
    // Continues behind the inserted text, so a replacement that contains |find| is not replaced
    // again: "a" to "aa" turns "aba" into "aabaa" and stops.
    pos += replace_with.size();
  }
}

template <typename View>
std::basic_string<typename View::value_type> ReplaceCharsT(View input, View chars, View replace_with) {
  std::basic_string<typename View::value_type> out;
  for (auto c : input) {
    // Only input characters are tested, never the inserted text. An empty |replace_with| deletes
    // the matches.
    if (chars.find(c) != View::npos)
      out.append(replace_with);
    else
      out.push_back(c);
  }
  return out;
}

template <typename View>
std::vector<std::basic_string<typename View::value_type>> SplitT(View input, View separators,
                                                                 WhitespaceHandling whitespace,
                                                                 SplitResult result) {
  using Str = std::basic_string<typename View::value_type>;
  std::vector<Str> out;
  size_t start = 0;
  // Yields one piece more than there are separators: "a,,b" gives "a", "" and "b". Empty input
  // therefore still makes one empty piece, which SPLIT_WANT_ALL keeps.
  while (true) {
    size_t end = input.find_first_of(separators, start);
    View piece = input.substr(start, end == View::npos ? View::npos : end - start);
    Str s = whitespace == WhitespaceHandling::TRIM_WHITESPACE
                ? TrimT(piece, TRIM_ALL, [](auto c) { return IsAsciiWhitespace(c); })
                : Str(piece);
    // Tested after trimming, so a piece of blanks is dropped under SPLIT_WANT_NONEMPTY with
    // TRIM_WHITESPACE, but kept with KEEP_WHITESPACE.
    if (result == SplitResult::SPLIT_WANT_ALL || !s.empty())
      out.push_back(std::move(s));
    if (end == View::npos)
      break;
    // After a trailing separator this equals input.size(), which substr accepts, so "a," ends with
    // an empty piece.
    start = end + 1;
  }
  return out;
}

template <typename Str, typename View>
Str JoinT(const std::vector<Str>& parts, View separator) {
  Str out;
  for (size_t i = 0; i < parts.size(); ++i) {
    // The separator goes before each part but the first, so a single part comes back bare and an
    // empty list gives an empty string.
    if (i)
      out.append(separator);
    out.append(parts[i]);
  }
  return out;
}

}  // namespace

char ToLowerASCII(char c) { return Lower(c); }
char16 ToLowerASCII(char16 c) { return Lower(c); }
char ToUpperASCII(char c) { return Upper(c); }
char16 ToUpperASCII(char16 c) { return Upper(c); }
std::string ToLowerASCII(std::string_view s) { return LowerT(s); }
string16 ToLowerASCII(StringPiece16 s) { return LowerT(s); }
std::string ToUpperASCII(std::string_view s) { return UpperT(s); }
string16 ToUpperASCII(StringPiece16 s) { return UpperT(s); }

bool EqualsCaseInsensitiveASCII(std::string_view a, std::string_view b) { return EqualsCaseT(a, b); }
bool EqualsCaseInsensitiveASCII(StringPiece16 a, StringPiece16 b) { return EqualsCaseT(a, b); }

bool LowerCaseEqualsASCII(StringPiece16 str, std::string_view lowercase_ascii) {
  if (str.size() != lowercase_ascii.size())
    return false;
  // Only |str| is lowered, so a capital in |lowercase_ascii| can never match. The cast through
  // unsigned char keeps a byte such as 0xE9 from being sign-extended to 0xFFE9 where char is
  // signed.
  for (size_t i = 0; i < str.size(); ++i)
    if (Lower(str[i]) != static_cast<char16>(static_cast<unsigned char>(lowercase_ascii[i])))
      return false;
  return true;
}

bool StartsWith(std::string_view str, std::string_view search, CompareCase c) {
  return StartsWithT(str, search, c);
}
bool StartsWith(StringPiece16 str, StringPiece16 search, CompareCase c) {
  return StartsWithT(str, search, c);
}
bool EndsWith(std::string_view str, std::string_view search, CompareCase c) {
  return EndsWithT(str, search, c);
}
bool EndsWith(StringPiece16 str, StringPiece16 search, CompareCase c) {
  return EndsWithT(str, search, c);
}

std::string TrimWhitespaceASCII(std::string_view input, TrimPositions positions) {
  return TrimT(input, positions, [](char c) { return IsAsciiWhitespace(c); });
}
string16 TrimWhitespace(StringPiece16 input, TrimPositions positions) {
  return TrimT(input, positions, [](char16 c) { return IsAsciiWhitespace(c); });
}
std::string TrimString(std::string_view input, std::string_view trim_chars, TrimPositions positions) {
  // An empty |trim_chars| matches nothing, so the input comes back whole.
  return TrimT(input, positions, [&](char c) { return trim_chars.find(c) != std::string_view::npos; });
}
string16 TrimString(StringPiece16 input, StringPiece16 trim_chars, TrimPositions positions) {
  return TrimT(input, positions, [&](char16 c) { return trim_chars.find(c) != StringPiece16::npos; });
}

void ReplaceSubstringsAfterOffset(std::string* str, size_t start_offset, std::string_view find,
                                  std::string_view replace_with) {
  ReplaceT(str, start_offset, find, replace_with);
}
void ReplaceSubstringsAfterOffset(string16* str, size_t start_offset, StringPiece16 find,
                                  StringPiece16 replace_with) {
  ReplaceT(str, start_offset, find, replace_with);
}

std::string ReplaceChars(std::string_view input, std::string_view chars, std::string_view replace_with) {
  return ReplaceCharsT(input, chars, replace_with);
}
string16 ReplaceChars(StringPiece16 input, StringPiece16 chars, StringPiece16 replace_with) {
  return ReplaceCharsT(input, chars, replace_with);
}

std::vector<std::string> SplitString(std::string_view input, std::string_view separators,
                                     WhitespaceHandling whitespace, SplitResult result) {
  return SplitT(input, separators, whitespace, result);
}
std::vector<string16> SplitString(StringPiece16 input, StringPiece16 separators,
                                  WhitespaceHandling whitespace, SplitResult result) {
  return SplitT(input, separators, whitespace, result);
}

std::string JoinString(const std::vector<std::string>& parts, std::string_view separator) {
  return JoinT(parts, separator);
}
string16 JoinString(const std::vector<string16>& parts, StringPiece16 separator) {
  return JoinT(parts, separator);
}

int CompareCaseInsensitiveASCII(StringPiece16 a, StringPiece16 b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Letters are ordered by their lower-case values: '_' (95) sorts before 'A', which counts as
    // 97 here although its own code is 65.
    char16 x = Lower(a[i]), y = Lower(b[i]);
    if (x != y)
      return x < y ? -1 : 1;
  }
  // The common part is equal, so length decides and the shorter text comes first: "ab" before
  // "ABC".
  if (a.size() == b.size())
    return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace base
