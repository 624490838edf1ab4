#ifndef COMMON_XML_NESTING_H_
#define COMMON_XML_NESTING_H_

#include <cstddef>

// The XML parser descends once per nested element on the thread's stack, so
// texts read from files are checked first.
constexpr size_t kMaxXmlNesting = 256;

// The deepest element nesting of the 0-terminated XML |text|, counted the
// way the parser reads markup (comments, CDATA sections, processing
// instructions, declarations and quoted attribute values are skipped; any
// end tag closes the current element). Counting stops above |limit|.
size_t XmlNestingDepth(const char* text, size_t limit = kMaxXmlNesting);

#endif  // COMMON_XML_NESTING_H_
