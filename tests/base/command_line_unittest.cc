#include "base/command_line.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(CommandLineTest, SwitchMarkersAndArguments) {
  struct Case {
    std::vector<std::string> argv;
    bool has_desktop;
    std::string value;  // of "desktop"
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {{"Vesterly"}, false, "", {}},
      {{"Vesterly", "-desktop"}, true, "", {}},
      {{"Vesterly", "--desktop"}, true, "", {}},
      {{"Vesterly", "/desktop"}, true, "", {}},
      {{"Vesterly", "-DESKTOP"}, true, "", {}},
      {{"Vesterly", "--desktop=1"}, true, "1", {}},
      {{"Vesterly", "-desktop=a=b"}, true, "a=b", {}},
      // Without a marker it is an argument.
      {{"Vesterly", "desktop"}, false, "", {"desktop"}},
      {{"Vesterly", "-", "--=x"}, false, "", {"-", "--=x"}},
      // "--" ends the switches.
      {{"Vesterly", "x", "--", "-desktop"}, false, "", {"x", "-desktop"}},
      {{"Vesterly", "a", "-other", "b"}, false, "", {"a", "b"}},
  };
  for (const Case& c : cases) {
    CommandLine cl(c.argv);
    std::string joined;
    for (const auto& a : c.argv)
      joined += a + " ";
    EXPECT_EQ(cl.HasSwitch("desktop"), c.has_desktop) << joined;
    EXPECT_EQ(cl.GetSwitchValueASCII("desktop"), c.value) << joined;
    EXPECT_EQ(cl.GetArgs(), c.args) << joined;
    EXPECT_EQ(cl.GetProgram().value(), "Vesterly");
  }
}

TEST(CommandLineTest, SwitchValuesAsTextAndPath) {
  CommandLine cl({"prog", "--path=/tmp/\xE5\x9B\xBE.png", "--Name=ok"});
  EXPECT_TRUE(cl.HasSwitch("NAME"));
  EXPECT_EQ(cl.GetSwitchValueASCII("name"), "ok");
  // Non-ASCII values are only handed out as native or wide text.
  EXPECT_EQ(cl.GetSwitchValueASCII("path"), "");
  EXPECT_EQ(cl.GetSwitchValuePath("path").value(), "/tmp/\xE5\x9B\xBE.png");
  EXPECT_EQ(cl.GetSwitchValueUTF16("path"), u"/tmp/\u56FE.png");
  EXPECT_EQ(cl.GetSwitchValueNative("missing"), "");
}

TEST(CommandLineTest, ProcessCommandLineIsSetOnce) {
  CommandLine::Reset();
  EXPECT_FALSE(CommandLine::ForCurrentProcess()->HasSwitch("desktop"));
  CommandLine* early = CommandLine::ForCurrentProcess();
  const char* argv[] = {"Vesterly", "-desktop"};
  EXPECT_TRUE(CommandLine::Init(2, argv));
  EXPECT_EQ(CommandLine::ForCurrentProcess(), early);
  EXPECT_TRUE(early->HasSwitch("desktop"));
  const char* again[] = {"Vesterly"};
  EXPECT_FALSE(CommandLine::Init(1, again));
  EXPECT_TRUE(CommandLine::ForCurrentProcess()->HasSwitch("desktop"));
  CommandLine::Reset();
}

}  // namespace
}  // namespace base
