#ifndef COMMON_WILDCARD_H_
#define COMMON_WILDCARD_H_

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

#endif  // COMMON_WILDCARD_H_
