/*
 * Edits, compares, cuts and splits UTF-16 strings, mostly in place or by returning a new piece.
 * Left and head cuts share CutFront, which protects surrogate pairs, and the trimming functions
 * rest on base::TrimString. The splitting functions come in two styles: StringSplit fills a
 * vector, while the cut and next functions take one piece per call and keep their progress in
 * |str| or in |pos|. Lengths and positions are returned as int, with -1 meaning none or finished.
 */
#include "common/string_util.h"

#include <string.h>

#include <algorithm>

#include "base/strings/string_util.h"

namespace {

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The first |n| units, one fewer when the cut would split a pair.
base::string16 CutFront(const base::string16& str, size_t n) {
  // Returning here also keeps str[n] below in range. For "a" followed by a surrogate pair, n of 2
  // would split the pair, so one unit is returned.
  if (n >= str.size())
    return str;
  if (n > 0 && IsHighSurrogate(str[n - 1]) && IsLowSurrogate(str[n]))
    --n;
  return str.substr(0, n);
}

}  // namespace

int StringReplaceAll(base::string16& str, const char16_t* search,
                     const char16_t* replacement) {
  if (!search || !replacement)
    return 0;
  const base::string16 what(search);
  // An empty search text would match at every position, and the loop below would never end.
  if (what.empty())
    return static_cast<int>(str.size());
  const base::string16 with(replacement);
  size_t pos = 0;
  while ((pos = str.find(what, pos)) != base::string16::npos) {
    str.replace(pos, what.size(), with);
    // Stepping over the inserted text lets "a" be replaced by "aa" without matching its own output
    // forever.
    pos += with.size();
  }
  return static_cast<int>(str.size());
}

int StringReplaceChar(base::string16& str, char16_t from, char16_t to) {
  std::replace(str.begin(), str.end(), from, to);
  return static_cast<int>(str.size());
}

void StringTrimLeft(base::string16& str, const char16_t* set) {
  if (!set || str.empty())
    return;
  str = base::TrimString(str, set, base::TRIM_LEADING);
}

void StringTrimRight(base::string16& str, const char16_t* set) {
  if (!set || str.empty())
    return;
  str = base::TrimString(str, set, base::TRIM_TRAILING);
}

void StringTrim(base::string16& str, const char16_t* set) {
  StringTrimLeft(str, set);
  StringTrimRight(str, set);
}

base::string16 StringStripEnds(const base::string16& str,
                               const base::string16& set, bool start,
                               bool end) {
  // With both flags false the mask is 0 and neither end is trimmed.
  const int positions = (start ? base::TRIM_LEADING : 0) | (end ? base::TRIM_TRAILING : 0);
  return base::TrimString(str, set, static_cast<base::TrimPositions>(positions));
}

void StringStrip(base::string16& str, const base::string16& set) {
  str = StringStripEnds(str, set, true, true);
}

void StringToUpper(base::string16& str) {
  str = base::ToUpperASCII(str);
}

void StringToLower(base::string16& str) {
  str = base::ToLowerASCII(str);
}

base::string16 ToLowerCopy(const base::string16& str) {
  return base::ToLowerASCII(str);
}

int StringCompareNoCase(const base::string16& a, const base::string16& b) {
  const size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // The shorter string is padded with 0, so "ab" against "abc" gives 0 - 'C' = -67. Folding to
    // upper case puts '_' (95) after every ASCII letter.
    int ca = i < a.size() ? base::ToUpperASCII(a[i]) : 0;
    int cb = i < b.size() ? base::ToUpperASCII(b[i]) : 0;
    if (ca != cb)
      return ca - cb;
    // Both units are 0 here, so anything behind a NUL that both strings share is ignored.
    if (ca == 0)
      break;
  }
  return 0;
}

base::string16 StringLeft(const base::string16& str, int n) {
  if (n < 0)
    return base::string16();
  return CutFront(str, static_cast<size_t>(n));
}

base::string16 StringRight(const base::string16& str, int n) {
  if (n < 0)
    return base::string16();
  if (static_cast<size_t>(n) >= str.size())
    return str;
  size_t start = str.size() - static_cast<size_t>(n);
  // The cut moves forward past a split pair, giving one unit fewer than asked. For n of 0, |start|
  // is the length and str[start] reads the terminating NUL, which is allowed.
  if (start > 0 && IsLowSurrogate(str[start]) && IsHighSurrogate(str[start - 1]))
    ++start;
  return str.substr(start);
}

base::string16 StringHead(const base::string16& str, size_t n) {
  if (str.empty())
    return base::string16();
  return CutFront(str, n);
}

int StringEraseTwo(base::string16& str, size_t pos) {
  if (str.empty())
    return -1;
  // erase throws for a position past the end, hence the test.
  if (pos < str.size())
    str.erase(pos, std::min<size_t>(2, str.size() - pos));
  return static_cast<int>(str.size());
}

int StringSplit(std::vector<base::string16>& out, const base::string16& text,
                const base::string16& delimiters, int max_cuts) {
  int appended = 0;
  int cuts = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t delim = text.find_first_of(delimiters, pos);
    if (delim == base::string16::npos)
      break;
    if (delim > pos) {
      // |text| must not be an element of |out|, as push_back may move the elements while |text| is
      // still being read.
      out.push_back(text.substr(pos, delim - pos));
      ++appended;
      // Only non-empty pieces count as cuts: ",a,b,c" split at commas with |max_cuts| 1 gives "a"
      // and "b,c".
      if (max_cuts > 0 && ++cuts >= max_cuts) {
        pos = delim + 1;
        break;
      }
    }
    pos = delim + 1;
  }
  // After a trailing delimiter |pos| equals the length, so "a," yields just "a".
  if (pos < text.size()) {
    out.push_back(text.substr(pos));
    ++appended;
  }
  return appended;
}

void StringSplitAtChar(std::vector<base::string16>& out,
                       const base::string16& str, char16_t sep) {
  // |str| must not live in |out|, because it would be destroyed here before it is read.
  out.clear();
  StringSplit(out, str, base::string16(1, sep));
}

base::string16 StringCutBefore(base::string16& str, const base::string16& sep) {
  if (str.empty() || sep.empty())
    return base::string16();
  size_t at = str.find(sep);
  base::string16 result;
  // Handing over the whole rest lets a caller loop until |str| is empty: "k=v" cut at "=" gives
  // "k", then "v". An empty |sep| leaves |str| as it is, so such a loop would not end.
  if (at == base::string16::npos) {
    result.swap(str);
    return result;
  }
  result = str.substr(0, at);
  str.erase(0, at + sep.size());
  return result;
}

base::string16 StringCutBetween(base::string16& str, const base::string16& open,
                                const base::string16& close) {
  if (open.empty() || close.empty())
    return base::string16();
  size_t begin = str.find(open);
  if (begin == base::string16::npos)
    return base::string16();
  begin += open.size();
  // The search starts behind |open|, so both marks may be the same text: "x'a'b" with quotes gives
  // "a" and leaves "b". The text before |open| is dropped as well.
  size_t end = str.find(close, begin);
  if (end == base::string16::npos)
    return base::string16();
  base::string16 result = str.substr(begin, end - begin);
  str.erase(0, end + close.size());
  return result;
}

int StringFindLastChar(const base::string16& str, char16_t c) {
  size_t at = str.rfind(c);
  return at == base::string16::npos ? -1 : static_cast<int>(at);
}

base::string16 StringNextToken(const base::string16& str, int& pos) {
  static const char16_t kBlanks[] = u" \r\t\n";
  if (pos < 0 || static_cast<size_t>(pos) >= str.size()) {
    pos = -1;
    return base::string16();
  }
  size_t begin = str.find_first_not_of(kBlanks, static_cast<size_t>(pos));
  if (begin == base::string16::npos) {
    pos = -1;
    return base::string16();
  }
  size_t end = str.find_first_of(kBlanks, begin);
  // The last token comes back together with |pos| -1, so use the result before testing |pos|. From
  // 0, " ab c" gives "ab" with |pos| 3, then "c" with -1.
  if (end == base::string16::npos) {
    pos = -1;
    return str.substr(begin);
  }
  pos = static_cast<int>(end);
  return str.substr(begin, end - begin);
}

base::string16 StringNextField(const base::string16& str, int& pos,
                               const base::string16& delimiters) {
  if (pos < 0)
    return base::string16();
  // A |pos| equal to the length is still valid: "a," split at commas gives "a" with |pos| 2, then
  // an empty last field with -1. Unlike StringNextToken, empty fields are returned.
  if (static_cast<size_t>(pos) > str.size()) {
    pos = -1;
    return base::string16();
  }
  size_t begin = static_cast<size_t>(pos);
  size_t delim = str.find_first_of(delimiters, begin);
  if (delim == base::string16::npos) {
    pos = -1;
    return str.substr(begin);
  }
  pos = static_cast<int>(delim + 1);
  return str.substr(begin, delim - begin);
}

size_t WideLength(const char16_t* text) {
  return text ? std::char_traits<char16_t>::length(text) : 0;
}

size_t NarrowLength(const char* text) {
  return text ? strlen(text) : 0;
}

void WideCopy(char16_t* dest, const char16_t* src) {
  if (!dest || !src)
    return;
  // |dest| must have room for the length of |src| plus one unit; nothing here checks it.
  memmove(dest, src, (WideLength(src) + 1) * sizeof(char16_t));
}
