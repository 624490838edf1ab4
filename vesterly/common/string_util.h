#ifndef COMMON_STRING_UTIL_H_
#define COMMON_STRING_UTIL_H_

#include <stddef.h>

#include <vector>

#include "base/strings/string16.h"

// Wide-string helpers. A "set" is a text whose characters are the members;
// order does not matter. Counts are UTF-16 units; cuts never split a
// surrogate pair.

// Replaces every occurrence left to right, not rescanning inserted text.
// Returns the new length; 0 (no change) for a missing search or replacement,
// the length unchanged for an empty search text.
int StringReplaceAll(base::string16& str, const char16_t* search,
                     const char16_t* replacement);
// Replaces every |from| by |to|; returns the length.
int StringReplaceChar(base::string16& str, char16_t from, char16_t to);

// Remove the longest run of set characters at the start / end / both.
void StringTrimLeft(base::string16& str, const char16_t* set);
void StringTrimRight(base::string16& str, const char16_t* set);
void StringTrim(base::string16& str, const char16_t* set);
// Passes over the set's members, each removing one matching first and then
// one matching last character, repeated while a pass removed anything.
void StringStrip(base::string16& str, const base::string16& set);
base::string16 StringStripEnds(const base::string16& str,
                               const base::string16& set, bool start,
                               bool end);

// Case mapping of the C locale: only ASCII letters change.
void StringToUpper(base::string16& str);
void StringToLower(base::string16& str);
base::string16 ToLowerCopy(const base::string16& str);
// Upper-cased difference of the first differing units, stopping after a
// NUL; 0 when equal.
int StringCompareNoCase(const base::string16& a, const base::string16& b);

// Empty for n < 0; the whole string when n exceeds its length.
base::string16 StringLeft(const base::string16& str, int n);
base::string16 StringRight(const base::string16& str, int n);
base::string16 StringHead(const base::string16& str, size_t n);
// Removes two characters at |pos| (or what remains). Returns the new length;
// -1 for an empty string; the length unchanged when |pos| is past the end.
int StringEraseTwo(base::string16& str, size_t pos);

// Appends the non-empty pieces between delimiters; with |max_cuts| > 0 the
// text behind the last counted cut is one piece. Returns the number appended.
int StringSplit(std::vector<base::string16>& out, const base::string16& text,
                const base::string16& delimiters, int max_cuts = -1);
// Clears |out| and fills it with the non-empty runs between |sep|.
void StringSplitAtChar(std::vector<base::string16>& out,
                       const base::string16& str, char16_t sep);

// The part before the first |sep|; |str| keeps what follows it. Without
// |sep| the whole string is returned and |str| emptied.
base::string16 StringCutBefore(base::string16& str, const base::string16& sep);
// The part between the first |open| and the next |close|; |str| keeps what
// follows |close|. Empty (and |str| unchanged) unless both occur.
base::string16 StringCutBetween(base::string16& str, const base::string16& open,
                                const base::string16& close);
// Index of the last |c|, or -1.
int StringFindLastChar(const base::string16& str, char16_t c);
// The next run of non-blank (space, CR, tab, LF) characters from |pos|;
// |pos| moves to its end, or -1 when the run reaches the end or none is left.
base::string16 StringNextToken(const base::string16& str, int& pos);
// The text from |pos| up to the next delimiter; |pos| moves past it. The
// last field takes the rest and sets |pos| to -1.
base::string16 StringNextField(const base::string16& str, int& pos,
                               const base::string16& delimiters);

// NUL-terminated texts; 0 / nothing for a missing argument.
size_t WideLength(const char16_t* text);
size_t NarrowLength(const char* text);
// Copies with the terminator; source and target may overlap.
void WideCopy(char16_t* dest, const char16_t* src);

#endif  // COMMON_STRING_UTIL_H_
