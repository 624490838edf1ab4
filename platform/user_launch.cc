/*
 * Starts programs for the person at the desktop, even when this process runs as root for them. A
 * plan fixes the arguments, environment and account; StartDetached then resolves the program,
 * prepares all the child's data, forks, and waits on a pipe just long enough to learn whether the
 * exec worked. The child switches account, marks its descriptors and calls execve, sending an
 * error number back if a step fails. A detached thread reaps the child and passes on its exit
 * code.
 */
#include "platform/user_launch.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <thread>

#include "base/files/file_util.h"

extern char** environ;

namespace plat {

namespace {

constexpr char kDefaultPath[] = "/usr/local/bin:/usr/bin:/bin";

// Variables of the desktop session that a program started for the user
// needs and that say nothing about root.
bool IsSessionVariable(std::string_view name) {
  static constexpr std::string_view kKept[] = {
      "PATH", "LANG", "LANGUAGE", "TZ", "TERM", "DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY",
      "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
      "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"};
  // Covers the whole locale family, such as LC_TIME and LC_ALL.
  if (name.substr(0, 3) == "LC_") return true;
  return std::find(std::begin(kKept), std::end(kKept), name) != std::end(kKept);
}

// Without a '=' find gives npos and the whole entry is returned, so a name as long as its entry
// marks a malformed one.
std::string_view NameOf(std::string_view entry) {
  return entry.substr(0, entry.find('='));
}

std::string ValueOf(const std::vector<std::string>& environment, std::string_view name) {
  for (const std::string& entry : environment) {
    // The size test drops an entry without '=', for which the substr could start past the end.
    // "PATH=/bin" gives substr(5), "/bin"; an empty value looks the same as a missing variable.
    if (NameOf(entry) == name && entry.size() > name.size()) return entry.substr(name.size() + 1);
  }
  return std::string();
}

// stat follows symbolic links, and one execute bit of owner, group or others is enough. Whether
// the target account may run the file shows only at execve.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

// Marks every descriptor from 3 up to close on exec.
void CloseOnExecFrom3(int limit) {
#ifdef CLOSE_RANGE_CLOEXEC
  // Marking instead of closing keeps the report pipe usable until execve succeeds. Where the call
  // fails, as on kernels without it, the loop below does the same one descriptor at a time.
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  for (int fd = 3; fd < limit; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Runs in the forked child: only calls that are safe after fork in a
// threaded process. Never returns.
[[noreturn]] void RunChild(const LaunchPlan& plan, const std::string& program,
                           char* const* argv, char* const* envp, const std::vector<gid_t>& groups,
                           int report_fd, int fd_limit) {
  // The signal mask and ignored signals survive execve, so both are reset or the program would
  // inherit this process's settings.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &dfl, nullptr);
  // A session of its own detaches the program from our controlling terminal and its signals.
  setsid();

  int error = 0;
  if (plan.drop_rights) {
    // The order matters: once setuid has given up root, the groups and the group id can no longer
    // be changed.
    if (setgroups(groups.size(), groups.data()) != 0 || setgid(plan.gid) != 0 ||
        setuid(plan.uid) != 0) {
      // The error must not be 0, or the code below would go on to start the program with the old
      // rights.
      error = errno ? errno : EPERM;
    } else if (getuid() != plan.uid || geteuid() != plan.uid || getgid() != plan.gid ||
               getegid() != plan.gid || setuid(0) == 0) {
      error = EPERM;  // rights that could come back
    }
  }
  if (error == 0) {
    // Done after the switch, so the user's own access rights apply. A home that cannot be entered
    // is not fatal: the program then starts in the inherited folder.
    if (!plan.home.empty() && chdir(plan.home.c_str()) != 0) {
    }
    CloseOnExecFrom3(fd_limit);
    execve(program.c_str(), argv, envp);
    // Reached only when execve failed, as it does not return on success.
    error = errno;
  }
  ssize_t written;
  do {
    written = write(report_fd, &error, sizeof(error));
  } while (written < 0 && errno == EINTR);
  // Skips the exit handlers and stdio buffers copied from the parent, which exit would run and
  // flush a second time.
  _exit(127);
}

// The pointers borrow from the given strings, which must stay alive and unchanged while the result
// is in use.
std::vector<char*> NullTerminated(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

std::vector<gid_t> GroupsOf(const LaunchPlan& plan) {
  if (plan.user_name.empty()) return {plan.gid};
  int count = 32;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  // When the array is too small, getgrouplist fails and sets count to the number needed: for 40
  // groups the first call fails with 32 places and the second fits. If count did not grow,
  // retrying would never end, so only the primary group is used.
  while (getgrouplist(plan.user_name.c_str(), plan.gid, groups.data(), &count) < 0) {
    if (count <= static_cast<int>(groups.size())) return {plan.gid};
    groups.resize(static_cast<size_t>(count));
  }
  groups.resize(static_cast<size_t>(count));
  return groups;
}

}  // namespace

LaunchPlan PlanUserLaunch(const std::vector<std::string>& argv, const InvokingUser& user,
                          const std::vector<std::string>& environment,
                          const std::string& runtime_root) {
  LaunchPlan plan;
  plan.argv = argv;
  if (!user.elevated) {
    plan.environment = environment;
    return plan;
  }
  plan.drop_rights = true;
  plan.uid = user.uid;
  plan.gid = user.gid;
  plan.user_name = user.name;
  plan.home = user.home.value();

  bool has_path = false;
  for (const std::string& entry : environment) {
    std::string_view name = NameOf(entry);
    // Elevated plans start from an empty environment and admit only listed names, so root's HOME
    // or an unknown variable never gets through.
    if (name.size() == entry.size() || !IsSessionVariable(name)) continue;
    has_path |= name == "PATH";
    plan.environment.push_back(entry);
  }
  if (!has_path) plan.environment.push_back(std::string("PATH=") + kDefaultPath);
  if (!plan.home.empty()) plan.environment.push_back("HOME=" + plan.home);
  if (!user.name.empty()) {
    plan.environment.push_back("USER=" + user.name);
    plan.environment.push_back("LOGNAME=" + user.name);
  }
  // Built from the user's id instead of being inherited: uid 1000 gives /run/user/1000. Without
  // that folder neither the runtime nor the bus variable is set.
  std::string runtime = runtime_root + "/" + std::to_string(user.uid);
  if (base::DirectoryExists(base::FilePath(runtime))) {
    plan.environment.push_back("XDG_RUNTIME_DIR=" + runtime);
    if (base::PathExists(base::FilePath(runtime + "/bus")))
      plan.environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/bus");
  }
  return plan;
}

std::string FindProgram(const std::string& name, const std::vector<std::string>& environment) {
  if (name.empty()) return std::string();
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  std::string path = ValueOf(environment, "PATH");
  if (path.empty()) path = kDefaultPath;
  size_t start = 0;
  // The last folder has no colon after it: end becomes path.size() and start then moves one past
  // it, which ends the loop.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string folder = path.substr(start, end - start);
    // Only absolute folders: an empty or relative entry would search the
    // current folder.
    if (!folder.empty() && folder[0] == '/') {
      std::string candidate = folder + "/" + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> out;
  // environ itself can be null, for example after clearenv.
  for (char** entry = environ; entry && *entry; ++entry) out.emplace_back(*entry);
  return out;
}

bool StartDetached(const LaunchPlan& plan, ExitHandler on_exit) {
  if (plan.argv.empty()) return false;
  std::string program = FindProgram(plan.argv[0], plan.environment);
  if (program.empty()) return false;
  // Switching to uid 0 would drop nothing, so such a plan is refused before the fork.
  if (plan.drop_rights && plan.uid == 0) return false;

  // Everything the child needs is prepared here: after fork it may not
  // allocate.
  std::vector<char*> argv = NullTerminated(plan.argv);
  // Both arrays point into the plan's strings, which outlive the fork because the caller holds the
  // plan during this call.
  std::vector<char*> envp = NullTerminated(plan.environment);
  std::vector<gid_t> groups = plan.drop_rights ? GroupsOf(plan) : std::vector<gid_t>();
  struct rlimit files = {};
  // Bounds the fallback loop in the child: a limit of 1024 covers descriptors 3 to 1023, while an
  // unlimited or huge one stays at 65536.
  int fd_limit = 65536;
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 65536)
    fd_limit = static_cast<int>(files.rlim_cur);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  pid_t pid = fork();
  if (pid == 0) RunChild(plan, program, argv.data(), envp.data(), groups, report[1], fd_limit);
  // The parent must close its own write end, or the read below would never see the end of the
  // pipe.
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    return false;
  }
  // The report pipe closes on exec; an error number arrives when the child
  // could not switch account or start the program.
  int error = 0;
  ssize_t got;
  do {
    got = read(report[0], &error, sizeof(error));
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  // End of file means that execve closed the child's end; an error number makes got positive and
  // the launch a failure.
  const bool started = got == 0;

  // Reap the child whenever it ends, so it never lingers as a zombie, and
  // tell how a started one ended.
  std::thread([pid, started, on_exit = std::move(on_exit)] {
    int status = 0;
    pid_t ended;
    while ((ended = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // Exit code 3 is passed on as 3; a signal or a failed wait gives -1. A child that never
    // started is reaped too, but not reported.
    if (started && on_exit)
      on_exit(ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }).detach();
  return started;
}

bool LaunchAsInvokingUser(const std::vector<std::string>& argv, ExitHandler on_exit) {
  return StartDetached(PlanUserLaunch(argv, GetInvokingUser(), CurrentEnvironment()),
                       std::move(on_exit));
}

}  // namespace plat
