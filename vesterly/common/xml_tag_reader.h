#ifndef COMMON_XML_TAG_READER_H_
#define COMMON_XML_TAG_READER_H_

#include <cstddef>

// One tag of an XML text: [begin, end) runs from its '<' to behind its '>'.
struct XmlTag {
  enum Kind { kStart, kEnd, kEmpty };  // <a ...>, </a>, <a .../>
  Kind kind = kStart;
  size_t begin = 0;
  size_t end = 0;
};

// Reads the element tags of an XML text one after the other, without
// building a tree, as the XML parser reads its markup: comments, CDATA
// sections, processing instructions and declarations are skipped, quoted
// attribute values may hold '>', a leading UTF-8 byte-order mark is skipped.
// Attributes are not taken apart (parse a tag's text for them).
class XmlTagReader {
 public:
  // |text| is read up to |length| bytes or its first NUL.
  XmlTagReader(const char* text, size_t length);

  // The next tag; false at the end of the text, or at markup the parser
  // would refuse (failed() is then set).
  bool Next(XmlTag* tag);
  bool failed() const { return failed_; }
  // Whether text other than blanks stood between the previous tag and the
  // one Next gave last.
  bool textBefore() const { return textBefore_; }

 private:
  bool Fail();
  // Behind the first |end| at or after |from|, or 0 when there is none.
  size_t After(size_t from, const char* end) const;
  bool StartsWith(size_t at, const char* prefix) const;
  bool IsBlank(char c) const { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  bool IsNameChar(char c) const;

  const char* text_;
  size_t length_;
  size_t pos_ = 0;
  bool failed_ = false;
  bool textBefore_ = false;
};

#endif  // COMMON_XML_TAG_READER_H_
