#ifndef VESTERLY_MODEL_DISKLIB_SYSTEMINFO_H_
#define VESTERLY_MODEL_DISKLIB_SYSTEMINFO_H_

#include <cstdint>
#include <string>

#include "base/strings/string16.h"

// Processor-architecture codes of IsNativeArchitecture.
inline constexpr uint16_t kProcessorArchitectureIntel = 0;
inline constexpr uint16_t kProcessorArchitectureArm = 5;
inline constexpr uint16_t kProcessorArchitectureIa64 = 6;
inline constexpr uint16_t kProcessorArchitectureAmd64 = 9;
inline constexpr uint16_t kProcessorArchitectureArm64 = 12;

// Text of the calling thread's last error; empty when none is found.
base::string16 GetSystemErrorText();
// Version number x 100 of the file's version record; programs here carry
// none, so 0 with an empty text.
int32_t GetFileVersionNumber(const base::string16& path, base::string16* text = nullptr);
// True when the file can be opened for reading.
bool FileExists(const base::string16& path);
// A 32-bit process on a 64-bit system: never here.
bool IsWow64();
// True when the machine's processor has that architecture code.
bool IsNativeArchitecture(uint16_t architecture);
bool IsWorkstationVersion6();
// One line describing the running system.
base::string16 GetWindowsVersionText();
// No Internet Explorer and no .NET Framework here: 0 and false.
int32_t GetInternetExplorerVersion();
bool IsOldInternetExplorer();
bool IsInternetExplorer55Or6();
bool IsDotNet2Installed();
bool IsDotNet4Installed();

// What the version line is made of.
struct SystemFacts {
  std::string osRelease;      // text of /etc/os-release
  std::string kernelRelease;  // "6.1.0-18-amd64"
  std::string machine;        // "x86_64"
};
base::string16 VersionLineOf(const SystemFacts& facts);
// Architecture code of a uname machine name; 0xFFFF when unknown.
uint16_t ArchitectureOfMachine(const std::string& machine);

#endif  // VESTERLY_MODEL_DISKLIB_SYSTEMINFO_H_
