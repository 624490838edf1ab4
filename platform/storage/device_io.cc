/*
 * Gives handle-based device access on top of DeviceObject. CreateFile parses the name, lets the
 * current Machine open the device and enters the object in a live set guarded by one mutex. The
 * other handle calls look the handle up in that set before they touch the object, and CloseHandle
 * takes it out and deletes it. Outcomes are a bool or handle plus a per-thread error code.
 */
#include "platform/storage/device_io.h"

#include <mutex>
#include <unordered_set>

#include "platform/storage/device_object.h"
#include "platform/storage/ioctl_dispatcher.h"
#include "platform/storage/machine.h"
#include "platform/storage/request_log.h"

namespace plat {

namespace {

thread_local uint32_t g_lastError = kErrorSuccess;

std::mutex& HandleMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_set<DeviceObject*>& LiveHandles() {
  static std::unordered_set<DeviceObject*> handles;
  return handles;
}

// Compares the pointer without following it, so a stale or foreign handle is simply not found. The
// lock ends with this call, so a handle must not be closed while another thread is still using it.
bool IsLive(HANDLE handle) {
  std::lock_guard<std::mutex> lock(HandleMutex());
  return handle && LiveHandles().count(handle);
}

bool Fail(uint32_t error) {
  g_lastError = error;
  return false;
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? c - 32 : c; }

bool EqualsIgnoreCase(base::StringPiece16 a, base::StringPiece16 b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// "\\.\PhysicalDriveN" -> N (0 to 255); -1 when the name is not one.
int DriveNumberOf(base::StringPiece16 rest) {
  constexpr base::StringPiece16 kPrefix = u"PhysicalDrive";
  // At least one and at most three digits may follow the prefix, which keeps |n| at 999 or less
  // and rules out overflow. "PhysicalDrive7" gives 7; "PhysicalDrive07" and "PhysicalDrive256"
  // give -1.
  if (rest.size() <= kPrefix.size() || rest.size() > kPrefix.size() + 3 ||
      !EqualsIgnoreCase(rest.substr(0, kPrefix.size()), kPrefix))
    return -1;
  int n = 0;
  base::StringPiece16 digits = rest.substr(kPrefix.size());
  if (digits.size() > 1 && digits[0] == u'0') return -1;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return -1;
    n = n * 10 + (c - u'0');
  }
  return n <= 255 ? n : -1;
}

}  // namespace

HANDLE CreateFile(const base::string16& name, uint32_t desiredAccess,
                  uint32_t /*shareMode*/) {
  constexpr base::StringPiece16 kDevicePrefix = u"\\\\.\\";
  base::StringPiece16 view(name);
  if (view.size() <= kDevicePrefix.size() ||
      view.substr(0, kDevicePrefix.size()) != kDevicePrefix) {
    Fail(kErrorFileNotFound);
    return INVALID_HANDLE_VALUE;
  }
  base::StringPiece16 rest = view.substr(kDevicePrefix.size());
  std::shared_ptr<Machine> machine = CurrentMachine();
  std::unique_ptr<DeviceObject> device;
  // Stays in place when the name is neither a volume nor a drive and no open call is made.
  uint32_t error = kErrorFileNotFound;
  if (rest.size() == 2 && rest[1] == u':' && Upper(rest[0]) >= u'A' &&
      Upper(rest[0]) <= u'Z') {
    device = machine->OpenVolume(static_cast<char>(Upper(rest[0])), name,
                                 desiredAccess, &error);
  } else if (int n = DriveNumberOf(rest); n >= 0) {
    device = machine->OpenDrive(n, name, desiredAccess, &error);
  }
  if (!device) {
    Fail(error);
    return INVALID_HANDLE_VALUE;
  }
  // From here the live set stands for ownership: the object exists until CloseHandle deletes it.
  DeviceObject* handle = device.release();
  {
    std::lock_guard<std::mutex> lock(HandleMutex());
    LiveHandles().insert(handle);
  }
  g_lastError = kErrorSuccess;
  return handle;
}

bool CloseHandle(HANDLE handle) {
  {
    std::lock_guard<std::mutex> lock(HandleMutex());
    // Erasing under the lock decides who owns the object: of two closes of one handle, the second
    // finds nothing and fails instead of deleting again. The delete itself runs after the lock is
    // released.
    if (!handle || !LiveHandles().erase(handle))
      return Fail(kErrorInvalidHandle);
  }
  delete handle;
  return true;
}

bool ReadFile(HANDLE handle, void* buffer, uint32_t bytesToRead,
              uint32_t* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  if (!IsLive(handle)) return Fail(kErrorInvalidHandle);
  if (!(handle->access() & kGenericRead)) return Fail(kErrorAccessDenied);
  if (!buffer && bytesToRead) return Fail(kErrorInvalidParameter);
  uint32_t got = 0;
  const uint32_t error = handle->ReadAt(static_cast<uint64_t>(handle->position()),
                                        buffer, bytesToRead, &got);
  if (error != kErrorSuccess) return Fail(error);
  // The position moves by what was actually read, and not at all on failure: asking for 512 bytes
  // with 100 left advances it by 100.
  handle->set_position(handle->position() + got);
  if (bytesRead) *bytesRead = got;
  g_lastError = kErrorSuccess;
  return true;
}

bool WriteFile(HANDLE handle, const void*, uint32_t, uint32_t* bytesWritten) {
  if (bytesWritten) *bytesWritten = 0;
  if (!IsLive(handle)) return Fail(kErrorInvalidHandle);
  return Fail(kErrorAccessDenied);
}

bool SetFilePointerEx(HANDLE handle, int64_t distance, int64_t* newPosition,
                      uint32_t moveMethod) {
  if (!IsLive(handle)) return Fail(kErrorInvalidHandle);
  int64_t base = 0;
  switch (moveMethod) {
    case kFileBegin:
      break;
    case kFileCurrent:
      base = handle->position();
      break;
    case kFileEnd:
      base = static_cast<int64_t>(handle->facts().size);
      break;
    default:
      return Fail(kErrorInvalidParameter);
  }
  int64_t target = 0;
  // A sum beyond 64 bits is an invalid parameter, while a valid sum below zero has its own error.
  // A target past the end is allowed, and the position changes only after all checks: from the end
  // of a 4096-byte device, -512 gives 3584.
  if (__builtin_add_overflow(base, distance, &target))
    return Fail(kErrorInvalidParameter);
  if (target < 0) return Fail(kErrorNegativeSeek);
  handle->set_position(target);
  if (newPosition) *newPosition = target;
  g_lastError = kErrorSuccess;
  return true;
}

bool GetFileSizeEx(HANDLE handle, int64_t* size) {
  if (!IsLive(handle)) return Fail(kErrorInvalidHandle);
  if (!size) return Fail(kErrorInvalidParameter);
  *size = static_cast<int64_t>(handle->facts().size);
  g_lastError = kErrorSuccess;
  return true;
}

bool DeviceIoControl(HANDLE handle, uint32_t controlCode, const void* inBuffer,
                     uint32_t inSize, void* outBuffer, uint32_t outSize,
                     uint32_t* bytesReturned) {
  uint32_t returned = 0;
  if (bytesReturned) *bytesReturned = 0;
  if (!IsLive(handle)) return Fail(kErrorInvalidHandle);
  // Recorded before the dispatch because both buffers may be the same memory, and the answer would
  // then overwrite the request. A null input buffer is recorded with size 0.
  if (handle->RecordsRequests())
    RecordIoRequest(handle->name(), controlCode, inBuffer, inBuffer ? inSize : 0);
  uint32_t error = kErrorSuccess;
  const bool ok = DispatchIoControl(handle, controlCode, inBuffer, inSize,
                                    outBuffer, outSize, &returned, &error);
  // Passed on even on failure, since a partial answer that ends in kErrorMoreData still has a byte
  // count.
  if (bytesReturned) *bytesReturned = returned;
  g_lastError = error;
  return ok;
}

uint32_t GetLastError() { return g_lastError; }

void SetLastError(uint32_t error) { g_lastError = error; }

}  // namespace plat
