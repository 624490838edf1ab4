/*
 * Answers Windows-style drive questions from the current machine's volume entries. A root is first
 * reduced to its upper-case letter, which then finds the entry or names the device to open.
 * Letters, sizes and the removable flag come from the entry, while the file-system name, and the
 * free space of an unmounted volume, are read from the device through a handle that closes when
 * its scope ends. Two functions stand apart: one asks statvfs about a native path, the other
 * builds a fixed folder name on the system drive.
 */
#include "platform/storage/volumes.h"

#include <sys/statvfs.h>

#include <cstring>
#include <string>

#include "platform/storage/boot_sector.h"
#include "platform/storage/device_io.h"
#include "platform/storage/machine.h"
#include "platform/storage/volume_free_space.h"

namespace plat {

namespace {

// "C:" or "C:\" in either case -> 'C'; 0 for anything else.
char LetterOfRoot(const base::string16& root) {
  // The length test comes first, so root[1] exists when it is read. "C" is too short and "C:\x"
  // too long.
  if (root.size() < 2 || root.size() > 3 || root[1] != u':') return 0;
  if (root.size() == 3 && root[2] != u'\\') return 0;
  char16_t c = root[0];
  // Only ASCII letters are folded: 'c' - 'a' + 'A' is 'C'. Digits and accented letters then fail
  // the range check and give 0, which callers take as "no letter".
  if (c >= u'a' && c <= u'z') c = c - u'a' + u'A';
  return c >= u'A' && c <= u'Z' ? static_cast<char>(c) : 0;
}

// Copies text and its terminator into a buffer of size units.
bool CopyText(const std::u16string& text, char16_t* buffer, uint32_t size) {
  // A null buffer counts as success, which is what makes the text out-parameters optional.
  if (!buffer) return true;
  // The terminator needs a unit too: "NTFS" fits 5 units, but with 4 the buffer becomes an empty
  // string and the copy fails. With size 0 nothing is written.
  if (text.size() + 1 > size) {
    if (size) buffer[0] = 0;
    return false;
  }
  memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
  buffer[text.size()] = 0;
  return true;
}

// Builds the list without its final 0. Each volume adds four characters, the last a 0 appended as
// a single char because a string literal would end before it.
std::string DriveStrings() {
  std::string all;
  for (const VolumeEntry& v : CurrentMachine()->volumes()) {
    all += v.letter;
    all += ":\\";
    all += '\0';
  }
  return all;
}

// Shared by the wide and narrow variants, with lengths in units of Char. For C: and D: the list
// has 8 characters, so needed is 9: a buffer of 9 is filled and the result is 8, while a buffer of
// 8 stays untouched and the result is 9.
template <typename Char>
uint32_t WriteDriveStrings(uint32_t bufferLength, Char* buffer) {
  const std::string all = DriveStrings();
  const uint32_t needed = static_cast<uint32_t>(all.size()) + 1;
  if (!buffer || bufferLength < needed) return needed;
  for (size_t i = 0; i < all.size(); ++i) buffer[i] = static_cast<Char>(all[i]);
  buffer[all.size()] = 0;
  return needed - 1;
}

// "\\.\C:" for 'C'.
base::string16 VolumeDeviceName(char letter) {
  base::string16 device = u"\\\\.\\";
  device += static_cast<char16_t>(letter);
  device += u':';
  return device;
}

// Free bytes of an unmounted volume, counted from its own file system.
bool CountFreeBytesOfVolume(char letter, uint64_t size, uint64_t* freeBytes) {
  ScopedHandle volume(
      CreateFile(VolumeDeviceName(letter), kGenericRead, kFileShareRead | kFileShareWrite));
  if (!volume.IsValid()) return false;
  // Each read seeks first, so the counter may ask for offsets in any order. A short read counts as
  // failure, because VolumeReader promises all the bytes or false.
  auto read = [&volume](uint64_t offset, uint8_t* buffer, uint32_t length) {
    uint32_t got = 0;
    // Checked before the cast, since a larger offset would turn into a negative file position.
    return offset <= INT64_MAX &&
           SetFilePointerEx(volume.Get(), static_cast<int64_t>(offset), nullptr, kFileBegin) &&
           ReadFile(volume.Get(), buffer, length, &got) && got == length;
  };
  return CountVolumeFreeBytes(read, size, freeBytes);
}

}  // namespace

uint32_t GetLogicalDrives() {
  uint32_t mask = 0;
  // Bits count from A, so C: and D: give 1 << 2 | 1 << 3 = 12.
  for (const VolumeEntry& v : CurrentMachine()->volumes())
    mask |= 1u << (v.letter - 'A');
  return mask;
}

uint32_t GetLogicalDriveStrings(uint32_t bufferLength, char16_t* buffer) {
  return WriteDriveStrings(bufferLength, buffer);
}

uint32_t GetLogicalDriveStringsA(uint32_t bufferLength, char* buffer) {
  return WriteDriveStrings(bufferLength, buffer);
}

uint32_t GetDriveType(const base::string16& root) {
  const char letter = LetterOfRoot(root);
  // The lookup is skipped for a malformed root, which thus gets the same answer as a letter
  // without a volume.
  const VolumeEntry* v = letter ? CurrentMachine()->FindVolume(letter) : nullptr;
  if (!v) return kDriveNoRootDir;
  return v->removable ? kDriveRemovable : kDriveFixed;
}

bool GetVolumeInformation(const base::string16& root, char16_t* volumeName,
                          uint32_t volumeNameSize, uint32_t* serialNumber,
                          uint32_t* maxComponentLength,
                          uint32_t* fileSystemFlags, char16_t* fileSystemName,
                          uint32_t fileSystemNameSize) {
  const char letter = LetterOfRoot(root);
  if (!letter) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  ScopedHandle volume(
      CreateFile(VolumeDeviceName(letter), kGenericRead, kFileShareRead | kFileShareWrite));
  if (!volume.IsValid()) return false;  // CreateFile set the error
  uint8_t sector[512] = {};
  uint32_t got = 0;
  if (!ReadFile(volume.Get(), sector, sizeof(sector), &got)) return false;
  uint32_t serial = 0;
  // Gets the number of bytes really read, so the check can tell file data from the zeros that fill
  // the rest of the sector.
  const char* name = FileSystemNameOfBootSector(sector, got, &serial);
  if (!name) {
    SetLastError(kErrorUnrecognizedVolume);
    return false;
  }
  const std::u16string fsName(name, name + strlen(name));
  // The texts are copied before any number is stored, so a buffer that is too small leaves the
  // serial number, component length and flags as the caller had them.
  if (!CopyText(u"", volumeName, volumeNameSize) ||
      !CopyText(fsName, fileSystemName, fileSystemNameSize)) {
    SetLastError(kErrorMoreData);
    return false;
  }
  if (serialNumber) *serialNumber = serial;
  if (maxComponentLength) *maxComponentLength = 255;
  if (fileSystemFlags) *fileSystemFlags = 0x00080000;  // read-only volume
  SetLastError(kErrorSuccess);
  return true;
}

bool GetDiskFreeSpaceEx(const base::string16& root, uint64_t* freeToCaller,
                        uint64_t* totalBytes, uint64_t* totalFreeBytes) {
  const char letter = LetterOfRoot(root);
  uint64_t avail = 0, total = 0, free = 0;
  const std::shared_ptr<Machine> machine = CurrentMachine();
  // The machine's own figures come first; the allocation structures are counted only when it has
  // none.
  bool known = letter && machine->FreeSpace(letter, &avail, &total, &free);
  const VolumeEntry* v = letter ? machine->FindVolume(letter) : nullptr;
  // A mounted volume whose figures are missing is not counted from the device; it ends in
  // kErrorNotReady below.
  if (!known && v && v->mountPoint.empty()) {
    // A volume nobody has mounted: its size is its extent, its free space
    // what its own allocation structures say.
    total = v->Size();
    known = CountFreeBytesOfVolume(letter, total, &free);
    // The raw count knows no per-user limit or reserve, so the caller's share equals all the free
    // space.
    avail = free;
  }
  if (!known) {
    // A well-formed root such as "Z:" without a volume gives kErrorNotReady, while "foo" gives
    // kErrorInvalidParameter. This replaces any error left by opening the device.
    SetLastError(letter ? kErrorNotReady : kErrorInvalidParameter);
    return false;
  }
  if (freeToCaller) *freeToCaller = avail;
  if (totalBytes) *totalBytes = total;
  if (totalFreeBytes) *totalFreeBytes = free;
  SetLastError(kErrorSuccess);
  return true;
}

bool GetVolumeSize(const base::string16& root, uint64_t* bytes) {
  const char letter = LetterOfRoot(root);
  const VolumeEntry* v = letter ? CurrentMachine()->FindVolume(letter) : nullptr;
  // A size of 0 counts as unknown, so a successful call never reports 0 bytes.
  if (!v || v->Size() == 0) return false;
  if (bytes) *bytes = v->Size();
  return true;
}

bool GetPathDiskSpace(const std::string& path, uint64_t* available, uint64_t* total) {
  struct statvfs st;
  if (path.empty() || statvfs(path.c_str(), &st) != 0) return false;
  // statvfs counts blocks in units of f_frsize; f_bsize steps in only when that is 0. With a unit
  // of 4096, 1000 blocks are 4096000 bytes.
  const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  // f_bavail leaves out the blocks reserved for root, unlike f_bfree.
  if (available) *available = static_cast<uint64_t>(st.f_bavail) * unit;
  if (total) *total = static_cast<uint64_t>(st.f_blocks) * unit;
  return true;
}

uint32_t GetSystemDirectory(char16_t* buffer, uint32_t size) {
  base::string16 path;
  path += static_cast<char16_t>(CurrentMachine()->SystemDriveLetter());
  path += u":\\Windows\\system32";
  // The path has 19 characters, so a buffer needs 20 units: with fewer, or a null buffer, the
  // result is 20 and nothing is written.
  if (!buffer || size < path.size() + 1) return static_cast<uint32_t>(path.size() + 1);
  CopyText(path, buffer, size);
  return static_cast<uint32_t>(path.size());
}

}  // namespace plat
