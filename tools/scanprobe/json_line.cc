/*
 * Builds a JSON object as text: every adder appends a quoted key and its value to one string, and
 * Finish adds the braces.
 */
#include "json_line.h"

#include <cstdio>

#include "base/strings/utf_string_conversions.h"

std::string JsonLine::Quote(std::string_view utf8) {
  std::string out = "\"";
  for (char ch : utf8) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
    // characters.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof(buf), "\\u%04x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

void JsonLine::Key(std::string_view key) {
  // An empty body marks the first key, which gets no comma.
  if (!body_.empty()) body_ += ',';
  body_ += Quote(key);
  body_ += ':';
}

JsonLine& JsonLine::Number(std::string_view key, int64_t value) {
  Key(key);
  body_ += std::to_string(value);
  return *this;
}

JsonLine& JsonLine::Text(std::string_view key, const base::string16& value) {
  return Text(key, base::UTF16ToUTF8(value));
}

JsonLine& JsonLine::Text(std::string_view key, std::string_view utf8) {
  Key(key);
  body_ += Quote(utf8);
  return *this;
}

JsonLine& JsonLine::Raw(std::string_view key, std::string_view json) {
  Key(key);
  body_ += json;
  return *this;
}
