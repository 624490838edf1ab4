#include "common/xml_nesting.h"

#include <string>

#include <gtest/gtest.h>

#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "common/LanguageList.h"

namespace {

std::string Nested(size_t depth) {
  std::string text = "<Languager>";
  for (size_t i = 1; i < depth; ++i) text += "<a>";
  return text;
}

TEST(XmlNestingTest, CountsElementsTheWayTheParserReadsMarkup) {
  struct Case {
    const char* text;
    size_t depth;
  };
  const Case cases[] = {
      {"", 0},
      {"plain text", 0},
      {"<a/>", 1},
      {"<a><b/><c></c></a>", 2},
      {"<?xml version=\"1.0\"?><a><b><c>x</c></b></a>", 3},
      {"<a><!-- <b><c><d> --></a>", 1},
      {"<a><![CDATA[<b><c>]]></a>", 1},
      {"<a x=\"/>\" y='>'><b></b></a>", 2},
      {"<!DOCTYPE a [<!ELEMENT a ANY>]><a><b/></a>", 2},
      {"<a></b><c><d>", 2},  // any end tag closes the current element
      {"<a><b", 1},          // an unfinished tag is not counted
      {"<a><!-- unfinished <b><c>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.depth, XmlNestingDepth(c.text));
  }
  EXPECT_EQ(0u, XmlNestingDepth(nullptr));
  // Counting stops just above the limit.
  EXPECT_EQ(4u, XmlNestingDepth(Nested(100).c_str(), 3));
}

// A deeply nested file is refused before the parser descends into it (such a
// file overflowed the stack).
TEST(XmlNestingTest, LanguageIndexNestedTooDeeplyIsRefused) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath index = dir.GetPath().Append(std::string_view("languager.xml"));
  struct Case {
    size_t depth;
    bool loads;
  };
  const Case cases[] = {{kMaxXmlNesting, true}, {kMaxXmlNesting + 1, false}, {400000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    std::string text = Nested(c.depth);
    for (size_t i = 1; i < c.depth; ++i) text += "</a>";
    text += "</Languager>";
    ASSERT_TRUE(base::WriteFile(index, text));
    lang::LanguageList list(dir.GetPath());
    EXPECT_EQ(c.loads, list.LoadIndex());
  }
}

}  // namespace
