/*
 * Maps a Windows console name to an installed desktop program and starts it as the invoking user.
 * The lookup returns a full path, which the launcher takes as it is, so the program is not
 * searched for again on the PATH planned for the child.
 */
#include "platform/system_tools.h"

#include <utility>
#include <vector>

#include "platform/user_launch.h"

namespace plat {

namespace {

struct Console {
  std::string_view name;
  std::vector<const char*> programs;  // in order of preference
};

const Console kConsoles[] = {
    {"diskmgmt.msc", {"gnome-disks", "partitionmanager"}},
    {"compmgmt.msc", {"gnome-system-monitor", "ksysguard", "plasma-systemmonitor"}},
};

}  // namespace

std::string FindSystemTool(std::string_view console) {
  const std::vector<std::string> environment = CurrentEnvironment();
  for (const Console& entry : kConsoles) {
    if (entry.name != console) continue;
    for (const char* program : entry.programs) {
      std::string path = FindProgram(program, environment);
      if (!path.empty()) return path;
    }
  }
  return std::string();
}

bool OpenSystemTool(std::string_view console, OpenResult result) {
  std::string path = FindSystemTool(console);
  if (path.empty()) return false;
  ExitHandler on_exit;
  if (result) {
    // The clock starts before the launch. Exit code 1 after 3 seconds reports kFailed; the same
    // code after 10 seconds, or code 0 at any time, reports kOpened. A death by signal arrives as
    // -1 and so counts as a failure.
    on_exit = [started = std::chrono::steady_clock::now(),
               result = std::move(result)](int exit_code) {
      const bool soon = std::chrono::steady_clock::now() - started < kToolStartWindow;
      result(exit_code != 0 && soon ? OpenOutcome::kFailed : OpenOutcome::kOpened);
    };
  }
  return LaunchAsInvokingUser({path}, std::move(on_exit));
}

}  // namespace plat
