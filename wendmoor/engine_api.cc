/*
 * Turns the C entry points into one run of the carver over a volume. The setters store the
 * caller's function pointers in process-wide atomics, and DPStart wraps them in lambdas that load
 * the pointer afresh at each use, so a callback can be set or cleared while a scan runs. DPStart
 * opens the volume twice, blocks until the run is over and turns failures into a return of 0.
 */
#include "wendmoor/engine_api.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <string>

#include "base/strings/utf_string_conversions.h"
#include "platform/storage/device_io.h"
#include "wendmoor/carver/carver.h"

namespace {

std::atomic<DPFileCallback> g_callback{nullptr};
std::atomic<DPPauseCallback> g_pause{nullptr};
std::atomic<DPProgressCallback> g_progress{nullptr};

static_assert(wendmoor::kMaxFileSize <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()),
              "content lengths are passed as 32-bit signed numbers");

// A volume opened through the platform layer (real or simulated machine).
class VolumeSource : public wendmoor::ByteSource {
 public:
  explicit VolumeSource(plat::HANDLE handle) : handle_(handle) {
    // If the size can't be had, size_ stays 0 and ReadAt reports the end at once.
    int64_t size = 0;
    if (plat::GetFileSizeEx(handle_.Get(), &size) && size > 0) size_ = static_cast<uint64_t>(size);
  }

  uint64_t Size() const override { return size_; }

  // Returns the bytes read, 0 at or past the end and -1 on failure. The count may be less than
  // asked, so a caller must go on from where it stopped.
  int64_t ReadAt(uint64_t offset, uint8_t* buffer, size_t length) override {
    if (offset >= size_) return 0;
    // The cap of 1 GiB keeps the count within the 32 bits that ReadFile takes. With 100 bytes left
    // before the end, a request for 4096 becomes 100.
    const uint32_t want = static_cast<uint32_t>(
        std::min<uint64_t>({length, size_ - offset, 1u << 30}));
    uint32_t got = 0;
    if (!plat::SetFilePointerEx(handle_.Get(), static_cast<int64_t>(offset), nullptr,
                                plat::kFileBegin) ||
        !plat::ReadFile(handle_.Get(), buffer, want, &got))
      return -1;
    return got;
  }

 private:
  plat::ScopedHandle handle_;
  uint64_t size_ = 0;
};

}  // namespace

extern "C" {

int DPInitialize(void) { return 1; }

int DPSetResponeCallback(DPFileCallback callback) {
  g_callback.store(callback);
  return 1;
}

int DPSetPauseCallback(DPPauseCallback callback) {
  g_pause.store(callback);
  return 1;
}

int DPSetProgressCallback(DPProgressCallback callback) {
  g_progress.store(callback);
  return 1;
}

int DPStart(const char* volume, const char*, const uint32_t* stopFlag) {
  // Without a volume name there is nothing to open; the stop flag goes to the carver unchecked
  // here.
  if (!volume) return 0;
  try {
    // One handle for the scan and one for reading contents: they are read
    // from two threads, and a handle has one position.
    const base::string16 device = u"\\\\.\\" + base::UTF8ToUTF16(volume);
    const uint32_t share = plat::kFileShareRead | plat::kFileShareWrite;
    plat::HANDLE scanHandle = plat::CreateFile(device, plat::kGenericRead, share);
    if (scanHandle == plat::INVALID_HANDLE_VALUE) return 0;
    VolumeSource source(scanHandle);
    plat::HANDLE contentHandle = plat::CreateFile(device, plat::kGenericRead, share);
    if (contentHandle == plat::INVALID_HANDLE_VALUE) return 0;
    VolumeSource contents(contentHandle);
    wendmoor::Carver carver;
    carver.SetPauseGate([] {
      // One load serves both the test and the call, so a pointer cleared in between can't be
      // called as null.
      if (DPPauseCallback pause = g_pause.load()) pause();
    });
    carver.SetProgressSink([](uint64_t done, uint64_t total) {
      if (DPProgressCallback progress = g_progress.load()) progress(done, total);
    });
    carver.Run(&source, stopFlag,
               [](uint64_t offset, const std::string& extension, const uint8_t* data,
                  size_t length) {
                 DPFileCallback callback = g_callback.load();
                 // With no callback set the file is passed over and the scan goes on.
                 if (!callback) return;
                 const std::string name = wendmoor::CarvedFileName(offset, extension);
                 callback(name.c_str(), static_cast<uint32_t>(offset / wendmoor::kSectorSize),
                          data, static_cast<int32_t>(length));
               },
               &contents);
    // Run's outcome is not looked at: 1 says that both handles opened and no exception came, also
    // when the stop flag ended the scan.
    return 1;
  } catch (const std::exception&) {
    // Nothing escapes into the caller's frames.
    return 0;
  }
}

int DPUnInit(void) { return 1; }

}  // extern "C"
