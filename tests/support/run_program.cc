/*
 * Starts a program, collects its output through a pipe until the pipe ends, and then reaps the
 * child. The output is read before waitpid, because a child that fills the pipe would block and
 * never exit. A deadline of 0 means no limit.
 */
#include "tests/support/run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace test_support {

int RunProgram(const std::vector<std::string>& argv, std::string* out,
               StandardError standardError) {
  return RunProgramWithDeadline(argv, out, standardError, 0);
}

int RunProgramWithDeadline(const std::vector<std::string>& argv, std::string* out,
                           StandardError standardError, int deadlineSeconds) {
  if (argv.empty()) return -1;
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of the child, except for the copies dup2 makes, which
  // do not carry the flag.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  if (standardError == StandardError::kDiscard)
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  else if (standardError == StandardError::kToOutput)
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds its own write end, read would never report the end of the output.
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return -1;
  }
  std::string text;
  char buffer[65536];
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(deadlineSeconds);
  bool killed = false;
  for (;;) {
    if (deadlineSeconds > 0 && !killed) {
      // Worked out anew each round, so the deadline covers the whole run: with 5 seconds allowed
      // and output after 3, the next poll waits at most 2.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      pollfd ready{pipeFds[0], POLLIN, 0};
      const int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
      if (polled < 0 && errno == EINTR) continue;
      if (polled == 0) {
        // Past the deadline: the program and what it left holding the pipe go.
        kill(pid, SIGKILL);
        killed = true;
        break;
      }
    }
    const ssize_t n = read(pipeFds[0], buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  // Also runs after a kill, so no zombie process is left.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (out) *out = std::move(text);
  return !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace test_support
