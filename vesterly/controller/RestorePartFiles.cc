/*
 * Names, guards and sweeps a restore's temporary files, using flock on the folder itself to keep
 * writers and cleanup apart. A writer holds the shared lock for the lifetime of its
 * FolderWriteLock, while RemoveStaleParts asks for the exclusive one and gives up at once if
 * refused. IsPartName picks what may be deleted, so the format in FreePartName must keep matching
 * it.
 */
#include "controller/RestorePartFiles.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "base/rand_util.h"
#include "platform/special_folders.h"

namespace restore_parts {

namespace {

constexpr std::string_view kPrefix = ".restoring-";
constexpr std::string_view kSuffix = ".part";
constexpr size_t kDigits = 16;

int OpenFolder(const base::FilePath& folder) {
  return open(folder.value().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int Lock(int fd, int operation) {
  int result;
  // A signal can interrupt a waiting flock; retrying keeps that from passing for a failed lock.
  do {
    result = flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

bool IsPartName(std::string_view name) {
  // The length, 11 + 16 + 5 = 32, is tested first because substr throws when its start lies past
  // the end.
  if (name.size() != kPrefix.size() + kDigits + kSuffix.size() ||
      name.substr(0, kPrefix.size()) != kPrefix ||
      name.substr(kPrefix.size() + kDigits) != kSuffix)
    return false;
  for (char c : name.substr(kPrefix.size(), kDigits)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
      return false;
  }
  return true;
}

base::FilePath FreePartName(const base::FilePath& folder) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    char name[40];
    snprintf(name, sizeof(name), ".restoring-%016llx.part",
             static_cast<unsigned long long>(base::RandUint64()));
    base::FilePath path = folder.Append(std::string_view(name));
    struct stat info;
    // lstat makes a dangling link count as taken, and an error other than ENOENT doesn't count as
    // free.
    if (lstat(path.value().c_str(), &info) != 0 && errno == ENOENT)
      return path;
  }
  return base::FilePath();
}

FolderWriteLock::FolderWriteLock(const base::FilePath& folder) : fd_(OpenFolder(folder)) {
  if (fd_ >= 0 && Lock(fd_, LOCK_SH) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

FolderWriteLock::~FolderWriteLock() {
  if (fd_ >= 0)
    close(fd_);
}

int RemoveStaleParts(const base::FilePath& folder) {
  const int fd = OpenFolder(folder);
  if (fd < 0)
    return 0;
  // Taken only when no restore writes in the folder; writers wait for it.
  if (Lock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return 0;
  }
  // A second descriptor, because closedir closes the one it was given, while fd must go on holding
  // the lock and serving fstatat and unlinkat.
  const int listFd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* list = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (!list) {
    if (listFd >= 0)
      close(listFd);
    close(fd);
    return 0;
  }
  const uid_t user = plat::GetInvokingUser().uid;
  const uid_t self = geteuid();
  int removed = 0;
  while (const dirent* entry = readdir(list)) {
    if (!IsPartName(entry->d_name))
      continue;
    struct stat info;
    if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        (info.st_uid != user && info.st_uid != self))
      continue;
    if (unlinkat(fd, entry->d_name, 0) == 0)
      ++removed;
  }
  // This closes listFd too; fd goes last, so the lock covers the whole sweep.
  closedir(list);
  close(fd);
  return removed;
}

}  // namespace restore_parts
