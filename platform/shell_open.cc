#include "platform/shell_open.h"

#include "platform/user_launch.h"

namespace plat {

bool LaunchDetached(const std::vector<std::string>& argv) {
  LaunchPlan plan;
  plan.argv = argv;
  plan.environment = CurrentEnvironment();
  return StartDetached(plan);
}

bool ShellOpen(const base::FilePath& path) {
  return ShellOpenAddress(path.value());
}

bool ShellOpenAddress(const std::string& address) {
  if (address.empty())
    return false;
  return LaunchAsInvokingUser({"xdg-open", address});
}

}  // namespace plat
