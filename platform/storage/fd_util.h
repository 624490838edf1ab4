#ifndef PLATFORM_STORAGE_FD_UTIL_H_
#define PLATFORM_STORAGE_FD_UTIL_H_

#include <cstdint>
#include <string>

namespace plat {

// Closes a file descriptor when it goes out of scope.
class ScopedFd {
 public:
  ScopedFd() = default;
  explicit ScopedFd(int fd) : fd_(fd) {}
  ScopedFd(ScopedFd&& other) noexcept : fd_(other.Take()) {}
  ScopedFd& operator=(ScopedFd&& other) noexcept;
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  ~ScopedFd();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Take() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// Opens read-only; on failure *error gets the Windows error for errno.
ScopedFd OpenReadOnly(const std::string& path, uint32_t* error);
uint32_t ErrorFromErrno(int err);

// Reads a whole file of at most maxSize bytes.
bool ReadAll(int fd, size_t maxSize, std::string* text);

// Reads at most length bytes at offset of the range [base, base + rangeLength)
// of fd, cut at the range's end and at the file's end. Returns 0 or an error.
uint32_t ReadRange(int fd, uint64_t base, uint64_t rangeLength, uint64_t offset,
                   void* buffer, uint32_t length, uint32_t* got);

}  // namespace plat

#endif  // PLATFORM_STORAGE_FD_UTIL_H_
