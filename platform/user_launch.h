#ifndef PLATFORM_USER_LAUNCH_H_
#define PLATFORM_USER_LAUNCH_H_

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/special_folders.h"

namespace plat {

// What a program started for the user gets: its arguments, its whole
// environment ("NAME=value") and, when we run as root for someone else, the
// account it switches to before it starts.
struct LaunchPlan {
  std::vector<std::string> argv;
  std::vector<std::string> environment;
  bool drop_rights = false;
  uid_t uid = 0;
  gid_t gid = 0;
  std::string user_name;  // for the supplementary groups
  std::string home;       // working folder of the child, when set
};

// The plan for running |argv| as |user|. Not elevated: |environment| as it is.
// Elevated: the desktop's variables of |environment| (display, locale, PATH)
// and HOME, USER, LOGNAME of |user|, with XDG_RUNTIME_DIR and
// DBUS_SESSION_BUS_ADDRESS when |runtime_root|/<uid> and its "bus" exist.
LaunchPlan PlanUserLaunch(const std::vector<std::string>& argv, const InvokingUser& user,
                          const std::vector<std::string>& environment,
                          const std::string& runtime_root = "/run/user");

// The executable file |name| on the PATH of |environment| (a name with a
// slash is taken as it is), or empty.
std::string FindProgram(const std::string& name, const std::vector<std::string>& environment);

// The current process's environment as "NAME=value" entries.
std::vector<std::string> CurrentEnvironment();

// Told once, on a background thread, how a started program ended: its exit
// code, or -1 when a signal ended it.
using ExitHandler = std::function<void(int exit_code)>;

// Starts |plan| without a shell and does not wait for it; the child is reaped
// in the background, and |on_exit| (may be empty) is told how it ended. It
// gets no descriptor but 0, 1 and 2, and switches account first when the plan
// says so. True only when the program is running: a failure to switch account
// starts nothing (and |on_exit| is not called).
bool StartDetached(const LaunchPlan& plan, ExitHandler on_exit = {});

// Starts argv[0] (looked up on PATH) for the invoking user: as that user when
// we run as root through pkexec or sudo, else as ourselves.
bool LaunchAsInvokingUser(const std::vector<std::string>& argv, ExitHandler on_exit = {});

}  // namespace plat

#endif  // PLATFORM_USER_LAUNCH_H_
