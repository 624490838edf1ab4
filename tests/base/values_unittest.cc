/*
 * Checks a dictionary of named, typed values: the order of iteration, the getters, and replacing
 * and removing entries. Each getter returns whether the name exists with the type asked for and
 * delivers the value through a pointer. No conversion between types takes place, except that text
 * can be read as either UTF-8 or UTF-16.
 */
#include "base/values.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(DictionaryValueTest, IteratesInNameOrder) {
  DictionaryValue d;
  d.SetInteger("WizdMode", 1);
  d.SetBoolean("ExitPrompt", false);
  d.SetString("RestoreCachePath", u"/home/u/\u6062\u590D");
  d.SetInteger("FristRun", 0);
  d.SetInteger("LastSelectScanMode", 2);
  std::vector<std::string> names;
  // The names were set in a different order, so a container that kept insertion order would fail
  // here.
  for (const auto& [name, value] : d)
    names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"ExitPrompt", "FristRun", "LastSelectScanMode",
                                             "RestoreCachePath", "WizdMode"}));
}

TEST(DictionaryValueTest, TypedGettersFailOnMissingNameOrOtherType) {
  DictionaryValue d;
  d.SetBoolean("b", true);
  d.SetInteger("i", 7);
  d.SetDouble("d", 2.5);
  d.SetString("s", "\xE6\x96\x87");
  struct Case {
    const char* name;
    bool as_bool, as_int, as_double, as_string;
  };
  // Each stored value answers to one getter only. Even the integer 7 is refused by GetDouble.
  const Case cases[] = {
      {"b", true, false, false, false},
      {"i", false, true, false, false},
      {"d", false, false, true, false},
      {"s", false, false, false, true},
      {"missing", false, false, false, false},
  };
  for (const Case& c : cases) {
    // The outputs start with marker values, so a getter that fails and still writes to the integer
    // or the string is noticed.
    bool b = false;
    int i = -1;
    double x = -1;
    std::string s = "untouched";
    EXPECT_EQ(d.GetBoolean(c.name, &b), c.as_bool) << c.name;
    EXPECT_EQ(d.GetInteger(c.name, &i), c.as_int) << c.name;
    EXPECT_EQ(d.GetDouble(c.name, &x), c.as_double) << c.name;
    EXPECT_EQ(d.GetString(c.name, &s), c.as_string) << c.name;
    if (!c.as_int) {
      EXPECT_EQ(i, -1);
    }
    if (!c.as_string) {
      EXPECT_EQ(s, "untouched");
    }
  }
  bool b;
  int i;
  double x;
  std::string s;
  string16 w;
  ASSERT_TRUE(d.GetBoolean("b", &b));
  EXPECT_TRUE(b);
  ASSERT_TRUE(d.GetInteger("i", &i));
  EXPECT_EQ(i, 7);
  ASSERT_TRUE(d.GetDouble("d", &x));
  EXPECT_EQ(x, 2.5);
  ASSERT_TRUE(d.GetString("s", &s));
  EXPECT_EQ(s, "\xE6\x96\x87");
  // The value was set as UTF-8 and is read here as UTF-16: the bytes E6 96 87 become the single
  // unit 6587.
  ASSERT_TRUE(d.GetString("s", &w));
  EXPECT_EQ(w, u"\u6587");
}

TEST(DictionaryValueTest, SettingReplacesTheValueAndItsType) {
  DictionaryValue d;
  d.SetString("x", "text");
  // Setting a name again replaces the entry, type included, so the string getter now fails and the
  // size stays 1.
  d.SetInteger("x", 3);
  std::string s;
  int i = 0;
  EXPECT_FALSE(d.GetString("x", &s));
  EXPECT_TRUE(d.GetInteger("x", &i));
  EXPECT_EQ(i, 3);
  EXPECT_EQ(d.size(), 1u);
  EXPECT_TRUE(d.Remove("x"));
  // Remove reports whether there was an entry, so the second call returns false.
  EXPECT_FALSE(d.Remove("x"));
  EXPECT_FALSE(d.HasKey("x"));
  EXPECT_TRUE(d.empty());
}

}  // namespace
}  // namespace base
