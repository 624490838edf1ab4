#ifndef PLATFORM_STORAGE_VOLUMES_H_
#define PLATFORM_STORAGE_VOLUMES_H_

#include <cstdint>
#include <string>

#include "base/strings/string16.h"

// Drive letters and volume facts in the program's Windows terms. The volume
// mounted at "/" is C:, every other volume of a listed drive follows from D:
// in drive and partition order (or, on a simulated machine, the letters of
// its description). A root is a letter, a colon and an optional backslash
// ("C:\", "c:"); anything else names no volume.
namespace plat {

inline constexpr uint32_t kDriveUnknown = 0;
inline constexpr uint32_t kDriveNoRootDir = 1;
inline constexpr uint32_t kDriveRemovable = 2;
inline constexpr uint32_t kDriveFixed = 3;
inline constexpr uint32_t kDriveRemote = 4;
inline constexpr uint32_t kDriveCdrom = 5;
inline constexpr uint32_t kDriveRamdisk = 6;

// Bit 0 = A ... bit 25 = Z for every lettered volume.
uint32_t GetLogicalDrives();

// Writes "C:\", 0, "D:\", 0, ..., 0 into the buffer (length in units).
// Returns the units written without the final 0; when the buffer is too small
// nothing is written and the result is the length needed, final 0 included.
uint32_t GetLogicalDriveStrings(uint32_t bufferLength, char16_t* buffer);
uint32_t GetLogicalDriveStringsA(uint32_t bufferLength, char* buffer);

// kDriveRemovable for a volume on a drive with removable media,
// kDriveFixed for other volumes, kDriveNoRootDir when no volume has the root.
uint32_t GetDriveType(const base::string16& root);

// File-system name read from the volume's boot sector: "NTFS", "FAT32",
// "FAT" (FAT12 and FAT16) or "exFAT". Fails with kErrorUnrecognizedVolume for
// any other content, and with the open error when the volume cannot be read.
// Every out-parameter may be null; the texts are cut to their buffers (size
// in units, terminator included) and fail with kErrorMoreData when they do
// not fit. The volume name is always empty.
bool GetVolumeInformation(const base::string16& root, char16_t* volumeName,
                          uint32_t volumeNameSize, uint32_t* serialNumber,
                          uint32_t* maxComponentLength,
                          uint32_t* fileSystemFlags, char16_t* fileSystemName,
                          uint32_t fileSystemNameSize);

// Sizes in bytes of a volume: of a mounted one from statvfs; of a simulated
// one that states its free space, its extent and that; of any other, its
// extent and the free space its own FAT, exFAT or NTFS allocation structures
// tell (read, never written; see CountVolumeFreeBytes). Fails with
// kErrorNotReady when they cannot be known.
bool GetDiskFreeSpaceEx(const base::string16& root, uint64_t* freeToCaller,
                        uint64_t* totalBytes, uint64_t* totalFreeBytes);

// The size in bytes of the volume at |root|: the sum of its extents, known
// without opening it. False for a root that names no volume.
bool GetVolumeSize(const base::string16& root, uint64_t* bytes);

// Bytes that an unprivileged writer may still use on the file system that
// holds |path| (a native path, statvfs), and that file system's size.
bool GetPathDiskSpace(const std::string& path, uint64_t* available, uint64_t* total);

// The Windows system folder on the system volume, "C:\Windows\system32".
// Returns the length written without the terminator, or the size needed
// (terminator included) when the buffer is too small.
uint32_t GetSystemDirectory(char16_t* buffer, uint32_t size);

}  // namespace plat

#endif  // PLATFORM_STORAGE_VOLUMES_H_
