/*
 * Compares the argument list that BuildLaunchCommand returns for a given folder, user and display
 * with a fixed list, one table row per situation. Nothing is started here, so the rows hold on a
 * machine without pkexec or a display.
 */
#include "launcher/launch_command.h"

#include <gtest/gtest.h>

namespace launcher {
namespace {

struct Case {
  const char* what;
  // Filled by position: folder, whether the user is root, display, X authority file. The last two
  // are both strings, so swapping them would still compile.
  LaunchContext context;
  // An empty list means that nothing may be started.
  std::vector<std::string> expected;
};

TEST(LaunchCommandTest, Table) {
  const Case cases[] = {
      {"root starts the program directly",
       {"/opt/Tolvane", true, ":0", "/home/u/.Xauthority"},
       {"/opt/Tolvane/Vesterly", "-desktop"}},
      {"a trailing slash is not doubled",
       {"/opt/Tolvane/", true, "", ""},
       {"/opt/Tolvane/Vesterly", "-desktop"}},
      {"a user goes through pkexec with the display",
       {"/opt/Tolvane", false, ":1", "/run/user/1000/xauth"},
       {"pkexec", "/usr/bin/env", "DISPLAY=:1", "XAUTHORITY=/run/user/1000/xauth", "/bin/sh",
        "-c", "exec \"$0\" -desktop", "/opt/Tolvane/Vesterly"}},
      {"no display: nothing to pass",
       {"/opt/Tolvane", false, "", ""},
       {"pkexec", "/usr/bin/env", "/bin/sh", "-c", "exec \"$0\" -desktop",
        "/opt/Tolvane/Vesterly"}},
      {"a folder holding '=' is only the shell's $0",
       {"/opt/a=b", false, ":0", ""},
       {"pkexec", "/usr/bin/env", "DISPLAY=:0", "/bin/sh", "-c", "exec \"$0\" -desktop",
        "/opt/a=b/Vesterly"}},
      {"unknown folder starts nothing", {"", true, ":0", ""}, {}},
      {"a relative folder starts nothing", {"Tolvane", false, ":0", ""}, {}},
  };
  // The row's text is printed on a mismatch, since the loop itself does not tell which row failed.
  for (const Case& c : cases)
    EXPECT_EQ(BuildLaunchCommand(c.context), c.expected) << c.what;
}

}  // namespace
}  // namespace launcher
