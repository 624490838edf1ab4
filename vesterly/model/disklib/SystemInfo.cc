/*
 * Answers questions about the running system from Linux sources: the os-release file for the
 * product name and uname for kernel and processor. RunningSystem gathers these as plain strings
 * and VersionLineOf formats them without touching the system, so the formatting can be used with
 * any SystemFacts. Queries about features that don't exist here return fixed answers.
 */
#include "model/disklib/SystemInfo.h"

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>

#include "base/strings/string_util.h"
#include "base/strings/utf_string_conversions.h"
#include "platform/storage/device_io.h"
#include "platform/storage/error_text.h"
#include "platform/storage/fd_util.h"
#include "platform/storage/windows_version.h"

namespace {

constexpr size_t kMaxOsRelease = 64 * 1024;
constexpr uint16_t kUnknownArchitecture = 0xFFFF;

// The value of |key| in an os-release text, quotes and escapes removed.
std::string OsReleaseValue(const std::string& text, const std::string& key) {
  for (const std::string& line : base::SplitString(text, "\n", base::WhitespaceHandling::TRIM_WHITESPACE,
                                                   base::SplitResult::SPLIT_WANT_NONEMPTY)) {
    // Including the "=" keeps a key from matching a longer one that starts the same way, such as
    // VERSION and VERSION_ID. The first matching line wins.
    if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
    std::string value = line.substr(key.size() + 1);
    // Quotes go only as a matching pair around the whole value.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
      // Drops the backslash and keeps the character after it, so \" becomes a plain quote; a lone
      // backslash at the end stays.
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      out += value[i];
    }
    return out;
  }
  return std::string();
}

// The first three numbers of a kernel release ("6.1.0-18-amd64").
void KernelNumbers(const std::string& release, unsigned numbers[3]) {
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    numbers[i] = 0;
    size_t digits = 0;
    // Six digits at most keep each number below 1000000, so it can't overflow.
    while (at < release.size() && release[at] >= '0' && release[at] <= '9' && digits < 6) {
      numbers[i] = numbers[i] * 10 + static_cast<unsigned>(release[at++] - '0');
      ++digits;
    }
    // Without a dot here the release has no further number, and the rest become 0: "6.8" gives 6,
    // 8, 0.
    if (at >= release.size() || release[at] != '.') {
      for (int j = i + 1; j < 3; ++j) numbers[j] = 0;
      return;
    }
    ++at;
  }
}

// Unknown machine names share the default with 32-bit Intel and read "x86".
const char16_t* ArchitectureText(const std::string& machine) {
  switch (ArchitectureOfMachine(machine)) {
    case kProcessorArchitectureAmd64: return u"x64";
    case kProcessorArchitectureArm: return u"ARM32";
    case kProcessorArchitectureArm64: return u"ARM64";
    case kProcessorArchitectureIa64: return u"IA64";
    default: return u"x86";
  }
}

// Whatever can't be read stays empty, and VersionLineOf has a fallback for each empty field.
SystemFacts RunningSystem() {
  SystemFacts facts;
  uint32_t error = 0;
  plat::ScopedFd fd = plat::OpenReadOnly("/etc/os-release", &error);
  if (!fd.valid()) fd = plat::OpenReadOnly("/usr/lib/os-release", &error);
  // A failed read may leave part of the text, so it is dropped rather than parsed.
  if (fd.valid() && !plat::ReadAll(fd.get(), kMaxOsRelease, &facts.osRelease))
    facts.osRelease.clear();
  struct utsname u;
  if (uname(&u) == 0) {
    facts.kernelRelease = u.release;
    facts.machine = u.machine;
  }
  return facts;
}

}  // namespace

// Call it straight after the failure, since a later system call can replace the last error.
base::string16 GetSystemErrorText() {
  return base::UTF8ToUTF16(plat::ErrorMessageText(plat::GetLastError()));
}

int32_t GetFileVersionNumber(const base::string16&, base::string16* text) {
  if (text) text->clear();
  return 0;
}

bool FileExists(const base::string16& path) {
  uint32_t error = 0;
  return plat::OpenReadOnly(base::UTF16ToUTF8(path), &error).valid();
}

bool IsWow64() { return false; }

uint16_t ArchitectureOfMachine(const std::string& machine) {
  if (machine == "x86_64") return kProcessorArchitectureAmd64;
  if (machine == "aarch64" || machine == "arm64") return kProcessorArchitectureArm64;
  // Must follow the arm64 test above, or "arm64" would match this prefix and count as 32-bit.
  // Names such as "armv7l" end up here.
  if (machine.compare(0, 3, "arm") == 0) return kProcessorArchitectureArm;
  if (machine == "ia64") return kProcessorArchitectureIa64;
  // Accepts i386, i486, i586 and i686 alike, as the second character isn't checked.
  if (machine.size() == 4 && machine[0] == 'i' && machine.compare(2, 2, "86") == 0)
    return kProcessorArchitectureIntel;
  return kUnknownArchitecture;
}

// If uname fails the answer is false for every code.
bool IsNativeArchitecture(uint16_t architecture) {
  struct utsname u;
  return uname(&u) == 0 && ArchitectureOfMachine(u.machine) == architecture;
}

bool IsWorkstationVersion6() {
  plat::OsVersionInfo v;
  plat::GetVersionEx(&v);
  return v.majorVersion > 5 && v.minorVersion < 2 && v.productType == plat::kVerNtWorkstation;
}

// Without an os-release text, kernel "6.1.0-18-amd64" on "x86_64" gives "Linux  [6.1 Build 0]
// (x64)".
base::string16 VersionLineOf(const SystemFacts& facts) {
  std::string name = OsReleaseValue(facts.osRelease, "PRETTY_NAME");
  if (name.empty()) name = OsReleaseValue(facts.osRelease, "NAME");
  if (name.empty()) name = "Linux";
  unsigned n[3];
  KernelNumbers(facts.kernelRelease, n);
  // Product, service pack (none), [version Build build] (architecture).
  return base::UTF8ToUTF16(name) + u"  [" + base::ASCIIToUTF16(std::to_string(n[0])) + u"." +
         base::ASCIIToUTF16(std::to_string(n[1])) + u" Build " +
         base::ASCIIToUTF16(std::to_string(n[2])) + u"] (" + ArchitectureText(facts.machine) +
         u")";
}

base::string16 GetWindowsVersionText() { return VersionLineOf(RunningSystem()); }

int32_t GetInternetExplorerVersion() { return 0; }
bool IsOldInternetExplorer() { return false; }
bool IsInternetExplorer55Or6() { return false; }
bool IsDotNet2Installed() { return false; }
bool IsDotNet4Installed() { return false; }
