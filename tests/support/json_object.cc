/*
 * Reads the object in one pass with a single index, i, which the two lambdas share and move
 * forward. Each pair is stored as soon as it is read, so a failure can leave earlier pairs in the
 * result, and a repeated key keeps its last value.
 */
#include "tests/support/json_object.h"

#include <cctype>

namespace test_support {

bool ParseJsonLine(const std::string& line, JsonObject* out) {
  size_t i = 0;
  auto skip = [&] {
    while (i < line.size() && line[i] == ' ')
      ++i;
  };
  auto string = [&](std::string* text) {
    if (i >= line.size() || line[i] != '"')
      return false;
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\') {
        if (++i >= line.size())
          return false;
        char c = line[i];
        if (c == 'u') {
          if (i + 4 >= line.size())
            return false;
          unsigned value = std::stoul(line.substr(i + 1, 4), nullptr, 16);
          if (value >= 0x80)
            return false;  // the tool writes only control characters this way
          text->push_back(static_cast<char>(value));
          i += 4;
        } else {
          text->push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c);
        }
      } else {
        text->push_back(line[i]);
      }
    }
    if (i >= line.size())
      return false;
    ++i;
    return true;
  };
  skip();
  if (i >= line.size() || line[i++] != '{')
    return false;
  for (;;) {
    skip();
    std::string key;
    std::string value;
    if (!string(&key))
      return false;
    skip();
    if (i >= line.size() || line[i++] != ':')
      return false;
    skip();
    if (i < line.size() && line[i] == '"') {
      if (!string(&value))
        return false;
    } else {
      while (i < line.size() && (isdigit(static_cast<unsigned char>(line[i])) || line[i] == '-'))
        value.push_back(line[i++]);
      // Empty means the value began with something else, such as true or a nested object.
      if (value.empty())
        return false;
    }
    (*out)[key] = value;
    skip();
    if (i < line.size() && line[i] == ',') {
      ++i;
      continue;
    }
    return i < line.size() && line[i] == '}';
  }
}

}  // namespace test_support
