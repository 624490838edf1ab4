#include "tools/scanprobe/work_folder.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// The lock file of a run folder, held (flock) by the run that made it. It is
// locked under another name and then given this one, so it is never seen
// unlocked while its run lives.
constexpr char kLockName[] = "lock";
constexpr char kNewLockName[] = "lock.new";
constexpr char kRunPrefix[] = "run.";
// A run folder without a lock this old belongs to a run that died at start.
constexpr time_t kStartSeconds = 60;

int OpenLock(const std::string& folder, const char* name, int flags) {
  return open((folder + "/" + name).c_str(), flags | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Removes the run folders of |parent| whose lock nobody holds.
void RemoveEndedRuns(const std::string& parent) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(parent.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (strncmp(entry->d_name, kRunPrefix, strlen(kRunPrefix)) == 0)
        names.push_back(entry->d_name);
    }
    closedir(dir);
  }
  for (const std::string& name : names) {
    const std::string folder = parent + "/" + name;
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      continue;
    int fd = OpenLock(folder, kLockName, 0);
    if (fd < 0 ? time(nullptr) - st.st_mtime < kStartSeconds
               : flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (fd >= 0)
        close(fd);
      continue;  // a live run, or one that is starting
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (fd >= 0)
      close(fd);
  }
}

}  // namespace

WorkFolder::~WorkFolder() {
  if (path_.empty())
    return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  if (lockFd_ >= 0)
    close(lockFd_);
  rmdir(parent_.c_str());  // fails while another run uses it
}

bool WorkFolder::Create(std::string* error) {
  std::error_code failure;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(failure);
  if (failure) {
    *error = "no temporary folder: " + failure.message();
    return false;
  }
  parent_ = (temp / ("scanprobe-" + std::to_string(geteuid()))).string();
  if (mkdir(parent_.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = parent_ + ": " + strerror(errno);
    return false;
  }
  struct stat st;
  if (lstat(parent_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & 077) != 0) {
    *error = parent_ + " is not a private folder of this user";
    return false;
  }
  RemoveEndedRuns(parent_);

  std::string tmpl = parent_ + "/" + kRunPrefix + "XXXXXX";
  if (!mkdtemp(tmpl.data())) {
    *error = parent_ + ": " + strerror(errno);
    return false;
  }
  path_ = tmpl;
  lockFd_ = OpenLock(path_, kNewLockName, O_CREAT | O_EXCL);
  if (lockFd_ < 0 || flock(lockFd_, LOCK_EX | LOCK_NB) != 0 ||
      rename((path_ + "/" + kNewLockName).c_str(), (path_ + "/" + kLockName).c_str()) != 0) {
    *error = path_ + ": the run's lock: " + strerror(errno);
    return false;
  }
  return true;
}
