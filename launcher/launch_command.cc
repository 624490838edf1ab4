#include "launcher/launch_command.h"

namespace launcher {

std::vector<std::string> BuildLaunchCommand(const LaunchContext& context) {
  if (context.folder.empty() || context.folder[0] != '/')
    return {};
  std::string program = context.folder;
  if (program.back() != '/')
    program += '/';
  program += "Vesterly";
  if (context.is_root)
    return {program, "-desktop"};

  // pkexec clears the environment and records the invoking user in
  // PKEXEC_UID; env puts the display back for the elevated program. env would
  // read a path holding '=' as an assignment, so the path reaches the program
  // only as the shell's $0, never as one of env's own arguments.
  std::vector<std::string> argv = {"pkexec", "/usr/bin/env"};
  if (!context.display.empty())
    argv.push_back("DISPLAY=" + context.display);
  if (!context.xauthority.empty())
    argv.push_back("XAUTHORITY=" + context.xauthority);
  argv.insert(argv.end(), {"/bin/sh", "-c", "exec \"$0\" -desktop", program});
  return argv;
}

}  // namespace launcher
