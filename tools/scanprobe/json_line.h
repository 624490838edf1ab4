#ifndef TOOLS_SCANPROBE_JSON_LINE_H_
#define TOOLS_SCANPROBE_JSON_LINE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/strings/string16.h"

// Builds one JSON object on one line, keys in the order they are added.
class JsonLine {
 public:
  JsonLine& Number(std::string_view key, int64_t value);
  JsonLine& Text(std::string_view key, const base::string16& value);
  JsonLine& Text(std::string_view key, std::string_view utf8);
  // |json| is inserted as it stands (an array or object built elsewhere).
  JsonLine& Raw(std::string_view key, std::string_view json);
  std::string Finish() const { return "{" + body_ + "}"; }

  static std::string Quote(std::string_view utf8);

 private:
  void Key(std::string_view key);
  std::string body_;
};

#endif  // TOOLS_SCANPROBE_JSON_LINE_H_
