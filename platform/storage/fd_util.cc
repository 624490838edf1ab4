/*
 * Wraps POSIX descriptors for the storage code and turns errno values into Windows error codes.
 * ScopedFd has a single owner: Take leaves -1 behind, so a moved-from object closes nothing. The
 * open and read loops retry on EINTR, so a signal doesn't surface as a device error.
 */
#include "platform/storage/fd_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/storage/device_io.h"

namespace plat {

ScopedFd& ScopedFd::operator=(ScopedFd&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its stale number.
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.Take();
  }
  return *this;
}

ScopedFd::~ScopedFd() {
  if (fd_ >= 0) close(fd_);
}

uint32_t ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return kErrorFileNotFound;
    case EACCES:
    case EPERM:
      return kErrorAccessDenied;
    case ENOMEDIUM:
      return kErrorNotReady;
    case ENOTTY:
    case EOPNOTSUPP:
    case EINVAL:
      return kErrorNotSupported;
    default:
      return kErrorIoDevice;
  }
}

ScopedFd OpenReadOnly(const std::string& path, uint32_t* error) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  // *error is left untouched on success, so callers test valid() first.
  if (fd < 0) *error = ErrorFromErrno(errno);
  return ScopedFd(fd);
}

bool ReadAll(int fd, size_t maxSize, std::string* text) {
  text->clear();
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // A file of exactly maxSize bytes passes. On failure text keeps the chunks already read.
    if (text->size() + static_cast<size_t>(n) > maxSize) return false;
    text->append(buf, static_cast<size_t>(n));
  }
}

uint32_t ReadRange(int fd, uint64_t base, uint64_t rangeLength, uint64_t offset,
                   void* buffer, uint32_t length, uint32_t* got) {
  *got = 0;
  // Reading at or past the end succeeds with *got 0.
  if (offset >= rangeLength) return kErrorSuccess;
  uint64_t want = rangeLength - offset;
  // Range length 500, offset 400 and length 200 give want 100.
  if (want > length) want = length;
  uint64_t at = 0;
  if (__builtin_add_overflow(base, offset, &at) || at > INT64_MAX)
    return kErrorInvalidParameter;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  while (*got < want) {
    ssize_t n = pread(fd, out + *got, want - *got, static_cast<off_t>(at + *got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EIO ? kErrorReadFault : ErrorFromErrno(errno);
    if (n == 0) break;
    *got += static_cast<uint32_t>(n);
  }
  return kErrorSuccess;
}

}  // namespace plat
