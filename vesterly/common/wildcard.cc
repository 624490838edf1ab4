/*
 * Matches text against '*' and '?' patterns in two independent ways. WildcardMatch walks one
 * pattern directly over the UTF-16 text, without allocating. Pattern lists are instead turned into
 * one regular expression, which WildcardPatternList compiles in its constructor and applies in
 * Matches.
 */
#include "common/wildcard.h"

#include <regex>
#include <string>

#include "common/string_util.h"

namespace {

// Folds the letters A to Z only; other letters keep their case.
char16_t Fold(char16_t c, bool ignore_case) {
  if (ignore_case && c >= u'A' && c <= u'Z')
    return static_cast<char16_t>(c + 32);
  return c;
}

// UTF-16 to the 32-bit wide form the regex library works on.
std::wstring ToWide32(const base::string16& text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() &&
        text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair, so that '.' takes it as one character: D83D DE00 gives 10000 +
      // F400 + 200 = 1F600 (hex). An unpaired surrogate is passed on alone.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(static_cast<wchar_t>(c));
  }
  return out;
}

}  // namespace

bool WildcardMatch(const char16_t* text, const char16_t* pattern,
                   bool ignore_case) {
  if (!text || !pattern)
    return false;
  const char16_t* t = text;
  const char16_t* p = pattern;
  const char16_t* star = nullptr;  // pattern position behind the last '*'
  const char16_t* star_text = nullptr;
  // Only the last '*' is ever retried. With "aab" and "*ab", the first try fails at the second 'a'
  // against 'b'; the '*' then takes one 'a' and "ab" matches the rest.
  while (*t) {
    if (*p == u'*') {
      star = ++p;
      star_text = t;
      continue;
    }
    if (*p && (*p == u'?' || Fold(*p, ignore_case) == Fold(*t, ignore_case))) {
      ++p;
      ++t;
      continue;
    }
    if (!star)
      return false;
    // Let the last '*' take one more character.
    p = star;
    t = ++star_text;
  }
  // The text is used up, so what is left of the pattern may only be '*', each matching nothing.
  while (*p == u'*')
    ++p;
  return *p == 0;
}

base::string16 WildcardToRegex(const base::string16& pattern) {
  // '*' and '?' are absent because they are handled before this list is searched: "*.tx?" becomes
  // ".*\.tx.".
  static const base::string16 kSpecial = u"\\^$.|+()[]{}";
  base::string16 out;
  for (char16_t c : pattern) {
    if (c == u'*') {
      out += u".*";
    } else if (c == u'?') {
      out += u'.';
    } else {
      if (kSpecial.find(c) != base::string16::npos)
        out += u'\\';
      out += c;
    }
  }
  return out;
}

base::string16 WildcardListToRegex(const base::string16& list) {
  std::vector<base::string16> patterns;
  StringSplitAtChar(patterns, list, u';');
  base::string16 out;
  for (const base::string16& pattern : patterns) {
    if (!out.empty())
      out += u'|';
    out += u'(' + WildcardToRegex(pattern) + u')';
  }
  return out;
}

// Defined here so that the header does not need <regex>; the destructor is defaulted below it
// because unique_ptr must see the complete type to delete it.
struct WildcardPatternList::Compiled {
  std::wregex regex;
};

WildcardPatternList::WildcardPatternList(const base::string16& list,
                                         bool ignore_case) {
  base::string16 expression = WildcardListToRegex(list);
  // compiled_ stays null and Matches returns false; an empty expression would otherwise match an
  // empty text.
  if (expression.empty())
    return;
  try {
    auto flags = std::regex_constants::ECMAScript;
    if (ignore_case)
      flags |= std::regex_constants::icase;
    compiled_.reset(new Compiled{std::wregex(ToWide32(expression), flags)});
  } catch (const std::regex_error&) {
    compiled_.reset();
  }
}

WildcardPatternList::~WildcardPatternList() = default;

bool WildcardPatternList::Matches(const base::string16& text) const {
  if (!compiled_)
    return false;
  // Matching can also throw, for instance when it grows too complex; that counts as no match.
  try {
    return std::regex_match(ToWide32(text), compiled_->regex);
  } catch (const std::regex_error&) {
    return false;
  }
}

bool WildcardListMatch(const base::string16& text, const base::string16& list,
                       bool ignore_case) {
  // Compiles the list on each call; for many texts, keep one WildcardPatternList.
  return WildcardPatternList(list, ignore_case).Matches(text);
}
