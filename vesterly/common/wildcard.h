#ifndef COMMON_WILDCARD_H_
#define COMMON_WILDCARD_H_

#include <memory>

#include "base/strings/string16.h"

// Whole-text match: '*' any run (also none), '?' any one character.
// False for a missing text or pattern.
bool WildcardMatch(const char16_t* text, const char16_t* pattern,
                   bool ignore_case);

// Regular-expression (ECMAScript) text for one wildcard pattern: '*' becomes
// ".*", '?' becomes '.', every other regex metacharacter is escaped.
base::string16 WildcardToRegex(const base::string16& pattern);
// ';'-separated patterns as "(p1)|(p2)..."; empty patterns are skipped.
base::string16 WildcardListToRegex(const base::string16& list);
// Whether the whole text matches one of the ';'-separated patterns.
bool WildcardListMatch(const base::string16& text, const base::string16& list,
                       bool ignore_case = false);

// A ';'-separated pattern list compiled once (see WildcardListToRegex).
class WildcardPatternList {
 public:
  WildcardPatternList(const base::string16& list, bool ignore_case);
  ~WildcardPatternList();
  WildcardPatternList(const WildcardPatternList&) = delete;
  WildcardPatternList& operator=(const WildcardPatternList&) = delete;

  // Whether the whole text matches one pattern; false for an empty list.
  bool Matches(const base::string16& text) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};

#endif  // COMMON_WILDCARD_H_
