/*
 * Wraps POSIX calls that read short texts, numbers, directory listings and resolved paths.
 * ReadSysfsNumber builds on ReadSysfsText, and ListDirectory sorts with NaturalLess. Nothing is
 * kept between calls, and a failure shows only as false or an empty result.
 */
#include "platform/storage/sysfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "base/strings/string_util.h"

namespace plat {

namespace {

constexpr size_t kMaxText = 4096;

std::string Trim(std::string_view s) { return base::TrimString(s, " \t\r\n"); }

}  // namespace

bool ReadSysfsText(const std::string& path, std::string* text) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[kMaxText];
  size_t have = 0;
  // One read may return less than asked, so this goes on until end of file or a full buffer.
  while (have < sizeof(buf)) {
    ssize_t n = read(fd, buf + have, sizeof(buf) - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  close(fd);
  *text = Trim(std::string(buf, have));
  return true;
}

bool ReadSysfsNumber(const std::string& path, uint64_t* value) {
  std::string text;
  // The largest 64-bit value has 20 digits. Larger 20-digit numbers pass this test and fail in the
  // overflow checks below.
  if (!ReadSysfsText(path, &text) || text.empty() || text.size() > 20) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    if (__builtin_mul_overflow(v, 10u, &v) ||
        __builtin_add_overflow(v, static_cast<uint64_t>(c - '0'), &v))
      return false;
  }
  *value = v;
  return true;
}

// Follows symbolic links, so a dangling link counts as absent.
bool PathExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = opendir(path.c_str());
  if (!dir) return names;
  while (dirent* e = readdir(dir)) {
    // Copied, because the next readdir may overwrite the entry.
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end(), NaturalLess);
  return names;
}

std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return std::string();
  return buf;
}

bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = isdigit(static_cast<unsigned char>(a[i]));
    const bool db = isdigit(static_cast<unsigned char>(b[j]));
    if (da && db) {
      size_t ei = i, ej = j;
      while (ei < a.size() && isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
      // A run of zeros has no other digit, so min() limits the erase to its whole length and "00"
      // equals "0".
      na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
      nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
      // Without leading zeros the longer run is the larger number, so runs of any length compare
      // without overflow.
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // One name has run out; the one with less left sorts first, as "sd" before "sda".
  return a.size() - i < b.size() - j;
}

}  // namespace plat
