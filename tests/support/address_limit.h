#ifndef TESTS_SUPPORT_ADDRESS_LIMIT_H_
#define TESTS_SUPPORT_ADDRESS_LIMIT_H_

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>

// The address sanitizer reserves more address space than any limit allows.
#if defined(__SANITIZE_ADDRESS__)
#define TOLVANE_ADDRESS_LIMIT_WORKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVANE_ADDRESS_LIMIT_WORKS 0
#endif
#endif
#ifndef TOLVANE_ADDRESS_LIMIT_WORKS
#define TOLVANE_ADDRESS_LIMIT_WORKS 1
#endif

namespace test_support {

// Bytes of address space the process uses now.
inline uint64_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// Runs |body| in a child process whose address space may grow by at most
// |headroom| bytes beyond what it uses at the start; returns the child's exit
// code (|body|'s result), 3 when the limit could not be set, -1 when the
// child did not exit normally (killed by a failed allocation, for one).
inline int RunWithAddressHeadroom(uint64_t headroom, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0)
    return -1;
  if (child == 0) {
    const rlim_t limit = AddressSpaceInUse() + headroom;
    const struct rlimit cap = {limit, limit};
    if (setrlimit(RLIMIT_AS, &cap) != 0)
      _exit(3);
    int result = 1;
    try {
      result = body();
    } catch (...) {
      result = 2;
    }
    _exit(result);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

}  // namespace test_support

#endif  // TESTS_SUPPORT_ADDRESS_LIMIT_H_
