/*
 * Starts programs for the user without waiting for them: addresses go to xdg-open through
 * LaunchAsInvokingUser, while LaunchDetached starts a program as ourselves with our current
 * environment.
 */
#include "platform/shell_open.h"

#include "platform/user_launch.h"

namespace plat {

bool LaunchDetached(const std::vector<std::string>& argv) {
  LaunchPlan plan;
  plan.argv = argv;
  plan.environment = CurrentEnvironment();
  return StartDetached(plan);
}

bool ShellOpen(const base::FilePath& path, OpenResult result) {
  return ShellOpenAddress(path.value(), std::move(result));
}

bool ShellOpenAddress(const std::string& address, OpenResult result) {
  if (address.empty())
    return false;
  ExitHandler on_exit;
  // With an empty |result| no exit handler is built, so an empty function is never called.
  if (result) {
    on_exit = [result = std::move(result)](int exit_code) {
      result(exit_code == 0   ? OpenOutcome::kOpened
             : exit_code == 3 ? OpenOutcome::kNoHandler
                              : OpenOutcome::kFailed);
    };
  }
  return LaunchAsInvokingUser({"xdg-open", address}, std::move(on_exit));
}

}  // namespace plat
