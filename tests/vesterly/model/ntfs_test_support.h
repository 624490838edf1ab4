#ifndef TESTS_VESTERLY_MODEL_NTFS_TEST_SUPPORT_H_
#define TESTS_VESTERLY_MODEL_NTFS_TEST_SUPPORT_H_

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "base/files/file_path.h"
#include "platform/storage/simulated_machine.h"

// Runs a program with its arguments (no shell) and collects its output.
// Returns the exit status, or -1 when it could not be run.
inline int RunTool(const std::vector<std::string>& argv, std::string* out) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipeFds[1]);
  std::string text;
  char buffer[65536];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof(buffer))) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) *out = std::move(text);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Makes the simulated machine hold one drive backed by |image|, with volume
// D: spanning the whole image.
inline bool UseImageAsVolumeD(const base::FilePath& folder, const base::FilePath& image,
                              uint64_t size) {
  const std::string description = folder.Append(std::string_view("machine.ini")).value();
  std::ofstream out(description, std::ios::trunc);
  out << "[machine]\nsystem_drive = C\n\n[drive 0]\nimage = " << image.value()
      << "\n\n[volume D]\nextent = 0 0 " << size << "\n";
  out.close();
  if (!out) return false;
  setenv(plat::kMachineEnvironmentVariable, description.c_str(), 1);
  plat::ReloadMachineForTesting();
  return plat::IsSimulatedMachine() && plat::GetMachineError().empty();
}

#endif  // TESTS_VESTERLY_MODEL_NTFS_TEST_SUPPORT_H_
