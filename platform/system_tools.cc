#include "platform/system_tools.h"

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

bool OpenSystemTool(std::string_view console) {
  std::string path = FindSystemTool(console);
  return !path.empty() && LaunchAsInvokingUser({path});
}

}  // namespace plat
