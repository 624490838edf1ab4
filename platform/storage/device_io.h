#ifndef PLATFORM_STORAGE_DEVICE_IO_H_
#define PLATFORM_STORAGE_DEVICE_IO_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/strings/string16.h"

// Handle-based access to disks and volumes in the program's Windows terms:
// "\\.\C:" (a volume), "\\.\PhysicalDrive0" (a drive), "\\.\Scsi0:" (an
// adapter). Devices and images are only ever opened for reading; a handle
// opened with kGenericWrite may send commands but never writes data.
namespace plat {

class DeviceObject;
using HANDLE = DeviceObject*;
inline HANDLE const INVALID_HANDLE_VALUE = nullptr;

inline constexpr uint32_t kGenericRead = 0x80000000u;
inline constexpr uint32_t kGenericWrite = 0x40000000u;
inline constexpr uint32_t kFileShareRead = 0x1u;
inline constexpr uint32_t kFileShareWrite = 0x2u;

inline constexpr uint32_t kFileBegin = 0;
inline constexpr uint32_t kFileCurrent = 1;
inline constexpr uint32_t kFileEnd = 2;

// Error codes of GetLastError (the Windows numbers the program tests).
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotReady = 21;
inline constexpr uint32_t kErrorReadFault = 30;
inline constexpr uint32_t kErrorNotSupported = 50;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorInsufficientBuffer = 122;
inline constexpr uint32_t kErrorMoreData = 234;
inline constexpr uint32_t kErrorInvalidFunction = 1;
inline constexpr uint32_t kErrorWriteProtect = 19;
inline constexpr uint32_t kErrorNegativeSeek = 131;
inline constexpr uint32_t kErrorUnrecognizedVolume = 1005;
inline constexpr uint32_t kErrorIoDevice = 1117;

// Opens a device by its Windows name: "\\.\C:" (a volume by drive letter,
// either case) or "\\.\PhysicalDriveN". Adapters ("\\.\ScsiN:") are not
// offered and fail with kErrorFileNotFound, like every unknown name. Returns
// INVALID_HANDLE_VALUE on failure (GetLastError tells why: kErrorAccessDenied
// without the rights to open the device).
HANDLE CreateFile(const base::string16& name, uint32_t desiredAccess,
                  uint32_t shareMode);
bool CloseHandle(HANDLE handle);

// Reads at the handle's position and advances it. A read past the end gives
// fewer bytes (0 at the end) and still succeeds.
bool ReadFile(HANDLE handle, void* buffer, uint32_t bytesToRead,
              uint32_t* bytesRead);
bool SetFilePointerEx(HANDLE handle, int64_t distance, int64_t* newPosition,
                      uint32_t moveMethod);

// Never writes: a device or image is read-only whatever access the handle
// was opened with. Always fails with kErrorAccessDenied (or
// kErrorInvalidHandle).
bool WriteFile(HANDLE handle, const void* buffer, uint32_t bytesToWrite,
               uint32_t* bytesWritten);

// Size in bytes of the drive or volume behind the handle.
bool GetFileSizeEx(HANDLE handle, int64_t* size);

// Sends a control code with the program's buffer layouts (ioctl_codes.h,
// ioctl_layouts.h). inBuffer and outBuffer may be the same memory. Codes
// whose access bits ask for read and write access need a handle opened with
// kGenericRead | kGenericWrite. A short output buffer fails with
// kErrorInsufficientBuffer, or with kErrorMoreData after a partial answer.
bool DeviceIoControl(HANDLE handle, uint32_t controlCode, const void* inBuffer,
                     uint32_t inSize, void* outBuffer, uint32_t outSize,
                     uint32_t* bytesReturned);

// Last error of this thread.
uint32_t GetLastError();
void SetLastError(uint32_t error);

// Closes the handle when it goes out of scope.
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.Take()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    Reset(other.Take());
    return *this;
  }
  ~ScopedHandle() { Reset(); }

  HANDLE Get() const { return handle_; }
  bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Take() {
    HANDLE h = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return h;
  }
  void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace plat

#endif  // PLATFORM_STORAGE_DEVICE_IO_H_
