#include "common/xml_nesting.h"

#include <cstring>

namespace {

// The position after the first |end| at or behind |p|, or null.
const char* After(const char* p, const char* end) {
  const char* found = std::strstr(p, end);
  return found ? found + std::strlen(end) : nullptr;
}

}  // namespace

size_t XmlNestingDepth(const char* text, size_t limit) {
  if (!text) return 0;
  size_t depth = 0;
  size_t deepest = 0;
  const char* p = text;
  while (p && *p) {
    if (*p != '<') {
      ++p;
      continue;
    }
    if (std::strncmp(p, "<!--", 4) == 0) {
      p = After(p + 4, "-->");
    } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
      p = After(p + 9, "]]>");
    } else if (p[1] == '?') {
      p = After(p + 2, "?>");
    } else if (p[1] == '!') {
      // A declaration; a document type may hold [ ... ] with '>' inside.
      int brackets = 0;
      for (p += 2; *p; ++p) {
        if (*p == '[') ++brackets;
        else if (*p == ']') --brackets;
        else if (*p == '>' && brackets <= 0) break;
      }
    } else if (p[1] == '/') {
      if (depth > 0) --depth;
      p = After(p + 2, ">");
    } else {
      char quote = 0;
      for (++p; *p; ++p) {
        if (quote) {
          if (*p == quote) quote = 0;
        } else if (*p == '"' || *p == '\'') {
          quote = *p;
        } else if (*p == '>') {
          break;
        }
      }
      if (!*p) break;
      // An empty element ("<a/>") counts without opening a level.
      const bool empty = p[-1] == '/';
      if (depth + 1 > deepest) {
        deepest = depth + 1;
        if (deepest > limit) break;
      }
      if (!empty) ++depth;
      ++p;
    }
  }
  return deepest;
}
