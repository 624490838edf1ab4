#include "common/xml_tag_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The tags of |text| as "+tag", "-tag" and "=tag" (start, end, empty), then
// "!" when the reader failed and "t" for text after the last tag.
std::vector<std::string> Tags(const std::string& text, size_t length = std::string::npos) {
  XmlTagReader reader(text.data(), length == std::string::npos ? text.size() : length);
  std::vector<std::string> out;
  XmlTag tag;
  while (reader.Next(&tag)) {
    const char kind = tag.kind == XmlTag::kStart ? '+' : tag.kind == XmlTag::kEnd ? '-' : '=';
    out.push_back((reader.textBefore() ? "t" : "") + std::string(1, kind) +
                  text.substr(tag.begin, tag.end - tag.begin));
  }
  if (reader.failed())
    out.push_back("!");
  else if (reader.textBefore())
    out.push_back("t");
  return out;
}

TEST(XmlTagReaderTest, ReadsTagsTheWayTheParserReadsMarkup) {
  using V = std::vector<std::string>;
  struct Case {
    std::string text;
    V tags;
  };
  const Case cases[] = {
      {"", V{}},
      {"  \r\n\t", V{}},
      {"text", V{"t"}},
      {"<a/>", V{"=<a/>"}},
      {"<a x='1' y=\"2\"><b/>x</a >", V{"+<a x='1' y=\"2\">", "=<b/>", "t-</a >"}},
      {"<?xml version='1.0' encoding='utf-8' ?>\n<R/>", V{"=<R/>"}},
      {"\xEF\xBB\xBF<R/>", V{"=<R/>"}},
      {"<a><!-- <b></b> --></a>", V{"+<a>", "-</a>"}},
      {"<a><![CDATA[<b>]]></a>", V{"+<a>", "-</a>"}},
      {"<a x=\"/>\" y='>'/>", V{"=<a x=\"/>\" y='>'/>"}},
      {"<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", V{"=<a/>"}},
      {std::string("<a>\0<b/>", 8), V{"+<a>"}},  // the text ends at its NUL
      {"<a", V{"!"}},
      {"<a x='>", V{"!"}},
      {"< a/>", V{"!"}},
      {"<>", V{"!"}},
      {"<a></a", V{"+<a>", "!"}},
      {"<a></a x>", V{"+<a>", "!"}},
      {"<!-- open", V{"!"}},
      {"<![CDATA[ open", V{"!"}},
      {"<? open", V{"!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.tags, Tags(c.text));
  }
  // Only the given length is read.
  EXPECT_EQ(V{"=<a/>"}, Tags("<a/><b/>", 4));
  EXPECT_EQ((V{"=<a/>", "!"}), Tags("<a/><b/>", 6));
}

}  // namespace
