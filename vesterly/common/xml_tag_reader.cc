/*
 * Steps through XML text and reports one element tag per call to Next, as offsets into the
 * caller's buffer. The text is neither copied nor owned, so it must outlive the reader. pos_ moves
 * only forward, and an error puts it at the end for good. End tags are not paired with their start
 * tags; that is left to the caller.
 */
#include "common/xml_tag_reader.h"

#include <cstring>

XmlTagReader::XmlTagReader(const char* text, size_t length) : text_(text), length_(0) {
  if (!text_)
    return;
  const void* nul = std::memchr(text_, '\0', length);
  length_ = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text_) : length;
  // length_ must be set by now, as StartsWith checks against it. Offsets still count from the
  // start of the text, mark included.
  if (StartsWith(0, "\xEF\xBB\xBF"))
    pos_ = 3;
}

bool XmlTagReader::Fail() {
  failed_ = true;
  pos_ = length_;
  return false;
}

bool XmlTagReader::StartsWith(size_t at, const char* prefix) const {
  const size_t n = std::strlen(prefix);
  // Testing |at| first keeps the unsigned length_ - at from wrapping round.
  return at <= length_ && n <= length_ - at && std::memcmp(text_ + at, prefix, n) == 0;
}

size_t XmlTagReader::After(size_t from, const char* end) const {
  const size_t n = std::strlen(end);
  for (size_t at = from; at + n <= length_; ++at) {
    if (std::memcmp(text_ + at, end, n) == 0)
      return at + n;
  }
  // 0 cannot be a real result, because a match ends at least |n| bytes into the text.
  return 0;
}

bool XmlTagReader::IsNameChar(char c) const {
  return c != '\0' && !IsBlank(c) && c != '/' && c != '>' && c != '?';
}

bool XmlTagReader::Next(XmlTag* tag) {
  textBefore_ = false;
  while (!failed_ && pos_ < length_) {
    if (text_[pos_] != '<') {
      if (!IsBlank(text_[pos_]))
        textBefore_ = true;
      ++pos_;
      continue;
    }
    const size_t begin = pos_;
    size_t next = 0;
    // The comment and CDATA tests must precede "<!", which is a prefix of both.
    if (StartsWith(pos_, "<!--")) {
      next = After(pos_ + 4, "-->");
    } else if (StartsWith(pos_, "<![CDATA[")) {
      // A node of its own for the parser, also outside the elements.
      next = After(pos_ + 9, "]]>");
    } else if (StartsWith(pos_, "<?")) {
      next = After(pos_ + 2, "?>");
    } else if (StartsWith(pos_, "<!")) {
      // A declaration; a document type may hold [ ... ] with '>' inside.
      int brackets = 0;
      // In <!DOCTYPE a [<!ENTITY b "c">]> the first '>' is passed over because brackets is 1;
      // after ']' it is 0 again and the last '>' ends the declaration.
      for (size_t at = pos_ + 2; at < length_ && !next; ++at) {
        if (text_[at] == '[')
          ++brackets;
        else if (text_[at] == ']')
          --brackets;
        else if (text_[at] == '>' && brackets <= 0)
          next = at + 1;
      }
    } else if (StartsWith(pos_, "</")) {
      // Only blanks may stand between the name and '>', so "</a >" is accepted and "</a b>" fails.
      size_t at = pos_ + 2;
      while (at < length_ && IsNameChar(text_[at]))
        ++at;
      while (at < length_ && IsBlank(text_[at]))
        ++at;
      if (at >= length_ || text_[at] != '>')
        return Fail();
      tag->kind = XmlTag::kEnd;
      tag->begin = begin;
      tag->end = pos_ = at + 1;
      return true;
    } else {
      size_t at = pos_ + 1;
      if (at >= length_ || !IsNameChar(text_[at]))
        return Fail();
      char quote = 0;
      for (; at < length_; ++at) {
        const char c = text_[at];
        if (quote) {
          if (c == quote)
            quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      if (at >= length_)
        return Fail();
      // The first character was a name character, so |at| is at least pos_ + 2 and at - 1 lies
      // inside the tag.
      tag->kind = text_[at - 1] == '/' ? XmlTag::kEmpty : XmlTag::kStart;
      tag->begin = begin;
      tag->end = pos_ = at + 1;
      return true;
    }
    // The construct was opened but never closed.
    if (!next)
      return Fail();
    pos_ = next;
  }
  return false;
}
