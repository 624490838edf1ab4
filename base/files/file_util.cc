/*
 * Wraps POSIX file calls for reading, writing, copying, moving and deleting, and finds the
 * standard folders. Reads and writes go through small helpers that resume after a signal
 * interrupts them, so callers see only real failures. Larger operations are built from smaller
 * ones: Move falls back to CopyFile, and temporary folders are made from GetTempDir plus a random
 * name. Descriptors are opened and closed within one function, except in WriteFileDescriptor,
 * which leaves its descriptor to the caller.
 */
#include "base/files/file_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/rand_util.h"

namespace base {

namespace {

// O_CLOEXEC keeps the descriptor from leaking into programs started by exec.
int OpenRetry(const char* path, int flags, int mode = 0) {
  int fd;
  do {
    fd = open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// read() that goes on after an interruption by a signal.
ssize_t ReadRetry(int fd, void* buffer, size_t size) {
  ssize_t n;
  do {
    n = read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

// Shared by the string and byte-vector readers. It reads until end of file instead of relying on
// the reported size, so files that report 0, as many in /proc do, are read in full. After a read
// error the container keeps what was read so far.
template <typename Container>
bool ReadFileInto(const FilePath& path, Container* contents, size_t max_size) {
  if (contents)
    contents->clear();
  int fd = OpenRetry(path.value().c_str(), O_RDONLY);
  if (fd < 0)
    return false;
  struct stat st;
  // Opening a folder read-only succeeds, so it has to be turned away here. errno is set after
  // close, which could change it.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    errno = EISDIR;
    return false;
  }
  char buf[65536];
  size_t total = 0;
  bool ok = true;
  while (true) {
    ssize_t n = ReadRetry(fd, buf, sizeof(buf));
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0)
      break;
    size_t take = static_cast<size_t>(n);
    // total never exceeds max_size, so the subtraction cannot wrap. With a limit of 100000 and
    // full reads, the first adds 65536 and the second is cut to 34464 and marks failure. A file of
    // exactly max_size bytes succeeds, because the next read returns 0.
    if (take > max_size - total) {
      take = max_size - total;
      ok = false;
    }
    if (contents)
      contents->insert(contents->end(), buf, buf + take);
    total += take;
    if (!ok)
      break;
  }
  close(fd);
  return ok;
}

bool DeleteRecursive(const std::string& path) {
  struct stat st;
  // lstat makes a link to a folder count as a non-folder, so the link is unlinked and its target
  // is left alone. An entry that vanished meanwhile counts as deleted.
  if (lstat(path.c_str(), &st) != 0)
    return errno == ENOENT;
  if (!S_ISDIR(st.st_mode))
    return unlink(path.c_str()) == 0 || errno == ENOENT;
  DIR* dir = opendir(path.c_str());
  if (!dir)
    return false;
  bool ok = true;
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    // A failure is remembered but the loop goes on, so as much as possible is removed.
    if (!DeleteRecursive(path + "/" + name))
      ok = false;
  }
  closedir(dir);
  return (rmdir(path.c_str()) == 0 || errno == ENOENT) && ok;
}

}  // namespace

bool PathExists(const FilePath& path) { return access(path.value().c_str(), F_OK) == 0; }

bool DirectoryExists(const FilePath& path) {
  struct stat st;
  return stat(path.value().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathIsWritable(const FilePath& path) { return access(path.value().c_str(), W_OK) == 0; }

bool CreateDirectory(const FilePath& path, int mode) {
  if (path.empty())
    return false;
  if (DirectoryExists(path))
    return true;
  // The recursion climbs until a parent exists or a path is its own parent, as "/" and "." are.
  // For "a/b" with neither present, "a" is made first, then "a/b".
  FilePath parent = path.StripTrailingSeparators().DirName();
  if (parent != path.StripTrailingSeparators() && !DirectoryExists(parent) &&
      !CreateDirectory(parent, mode))
    return false;
  if (mkdir(path.value().c_str(), static_cast<mode_t>(mode)) == 0)
    return true;
  // Another process may have made it meanwhile.
  return errno == EEXIST && DirectoryExists(path);
}

bool ReadFileToString(const FilePath& path, std::string* contents, size_t max_size) {
  return ReadFileInto(path, contents, max_size);
}

bool ReadFileToBytes(const FilePath& path, std::vector<uint8_t>* contents, size_t max_size) {
  return ReadFileInto(path, contents, max_size);
}

bool WriteFile(const FilePath& path, const void* data, size_t size) {
  int fd = OpenRetry(path.value().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0)
    return false;
  bool ok = WriteFileDescriptor(fd, data, size);
  // close can report a write error that the file system had delayed, so its result counts too.
  if (close(fd) != 0)
    ok = false;
  return ok;
}

bool WriteFile(const FilePath& path, std::string_view data) {
  return WriteFile(path, data.data(), data.size());
}

bool AppendToFile(const FilePath& path, std::string_view data) {
  // Without O_CREAT a missing file is an error.
  int fd = OpenRetry(path.value().c_str(), O_WRONLY | O_APPEND);
  if (fd < 0)
    return false;
  bool ok = WriteFileDescriptor(fd, data.data(), data.size());
  if (close(fd) != 0)
    ok = false;
  return ok;
}

bool DeleteFile(const FilePath& path, bool recursive) {
  if (path.empty())
    return false;
  struct stat st;
  // ENOTDIR means that a parent in the path is not a folder, so nothing can exist there.
  if (lstat(path.value().c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR;
  if (S_ISDIR(st.st_mode)) {
    if (recursive)
      return DeleteRecursive(path.value());
    return rmdir(path.value().c_str()) == 0;
  }
  return unlink(path.value().c_str()) == 0;
}

bool CopyFile(const FilePath& from, const FilePath& to) {
  int in = OpenRetry(from.value().c_str(), O_RDONLY);
  if (in < 0)
    return false;
  struct stat st;
  // Checked before the target is opened, since O_TRUNC would already have emptied it for a source
  // that is then refused.
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return false;
  }
  int out = OpenRetry(to.value().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    close(in);
    return false;
  }
  char buf[65536];
  bool ok = true;
  while (true) {
    ssize_t n = ReadRetry(in, buf, sizeof(buf));
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0)
      break;
    if (!WriteFileDescriptor(out, buf, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  close(in);
  if (close(out) != 0)
    ok = false;
  return ok;
}

bool Move(const FilePath& from, const FilePath& to) {
  if (rename(from.value().c_str(), to.value().c_str()) == 0)
    return true;
  // Only EXDEV, a rename between file systems, leads to the copy; other errors are final.
  if (errno != EXDEV)
    return false;
  // The source is removed only after a complete copy.
  if (!CopyFile(from, to))
    return false;
  return unlink(from.value().c_str()) == 0;
}

bool WriteFileDescriptor(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // write may accept fewer bytes than asked, so the pointer and the remaining size advance by
    // what was taken. A size of 0 succeeds without a call.
    ssize_t n = write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool MoveNoReplace(const FilePath& from, const FilePath& to) {
  if (renameat2(AT_FDCWD, from.value().c_str(), AT_FDCWD, to.value().c_str(),
                RENAME_NOREPLACE) == 0)
    return true;
  // EINVAL or ENOSYS means the flag or the call is not supported. Other errors, EEXIST among them,
  // are the answer itself.
  if (errno != EINVAL && errno != ENOSYS)
    return false;
  // The file system cannot rename without replacing: link, then unlink.
  if (link(from.value().c_str(), to.value().c_str()) != 0)
    return false;
  // link fails when the target name exists, which keeps the no-replace rule. If this unlink fails,
  // the file stays reachable under both names.
  return unlink(from.value().c_str()) == 0;
}

bool GetFileSize(const FilePath& path, int64_t* size) {
  struct stat st;
  // stat follows links, so a link reports the size of its target.
  if (stat(path.value().c_str(), &st) != 0)
    return false;
  *size = st.st_size;
  return true;
}

bool GetCurrentDirectory(FilePath* path) {
  // A current folder whose path does not fit makes getcwd fail with ERANGE.
  char buf[4096];
  if (!getcwd(buf, sizeof(buf)))
    return false;
  *path = FilePath(buf);
  return true;
}

bool SetCurrentDirectory(const FilePath& path) { return chdir(path.value().c_str()) == 0; }

bool GetTempDir(FilePath* path) {
  // An empty TMPDIR is treated like an unset one.
  const char* tmp = getenv("TMPDIR");
  *path = FilePath(tmp && *tmp ? tmp : "/tmp");
  return true;
}

FilePath GetHomeDir() {
  const char* home = getenv("HOME");
  if (home && *home)
    return FilePath(home);
  struct passwd pwd;
  struct passwd* result = nullptr;
  char buf[4096];
  // getpwuid_r returns 0 with a null result when the user has no entry, so both are tested. pw_dir
  // points into buf and must be copied before returning.
  if (getpwuid_r(getuid(), &pwd, buf, sizeof(buf), &result) == 0 && result && result->pw_dir)
    return FilePath(result->pw_dir);
  FilePath tmp;
  GetTempDir(&tmp);
  return tmp;
}

bool CreateTemporaryDirInDir(const FilePath& base_dir, std::string_view prefix, FilePath* new_dir) {
  // sizeof counts the terminating zero, so one is taken off below, leaving 62 characters.
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(prefix);
    for (int i = 0; i < 10; ++i)
      name.push_back(kChars[RandGenerator(sizeof(kChars) - 1)]);
    FilePath candidate = base_dir.Append(name);
    // mkdir both tests and claims the name: success means that this call made the folder. EEXIST
    // leads to a new name, up to 100 attempts.
    if (mkdir(candidate.value().c_str(), 0700) == 0) {
      *new_dir = candidate;
      return true;
    }
    if (errno != EEXIST)
      return false;
  }
  return false;
}

bool CreateNewTempDirectory(std::string_view prefix, FilePath* new_temp_path) {
  FilePath tmp;
  if (!GetTempDir(&tmp))
    return false;
  return CreateTemporaryDirInDir(tmp, prefix, new_temp_path);
}

}  // namespace base
