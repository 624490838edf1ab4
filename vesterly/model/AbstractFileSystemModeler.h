#ifndef VESTERLY_MODEL_ABSTRACTFILESYSTEMMODELER_H_
#define VESTERLY_MODEL_ABSTRACTFILESYSTEMMODELER_H_

#include <atomic>
#include <cstdint>
#include <functional>

#include "base/strings/string16.h"
#include "model/ContentError.h"
#include "model/Modeler.h"

namespace base {
class WaitableEvent;
}
class PartitionerInfo;
class RecoverFileInfo;

// Receives each found file. The record was made with new; the callee takes
// ownership of it (it must delete it or hand it on).
using FileFoundCallback = std::function<void(RecoverFileInfo&)>;
// Scan progress: percent done and estimated seconds left.
using ScanProgressCallback = std::function<void(double, int)>;
// Extraction progress: total and done bytes.
using ExtractProgressCallback = std::function<void(uint32_t, uint32_t)>;

// What every reader offers the scan and restore threads.
class AbstractFileSystemModeler : public Modeler {
 public:
  const char* GetClassName() const override {
    return "AbstractFileSystemModeler";
  }

  // What Scan returns when the volume could not be read (its tables or
  // root folder); the scan of that volume failed.
  static constexpr int64_t kScanFailed = -1;

  // Non-zero on success; 0 also when the volume's tables cannot be read.
  virtual int Open() = 0;
  // Walks the volume on the calling thread until done or until *stopFlag
  // becomes non-zero. |pauseEvent| (automatic reset, may be null) gates each
  // step of readers that honour pause. Callbacks may be empty. Returns
  // kScanFailed when the volume could not be read.
  virtual int64_t Scan(PartitionerInfo* volume,
                       const std::atomic<uint32_t>* stopFlag,
                       base::WaitableEvent* pauseEvent,
                       const FileFoundCallback& onFile,
                       const ScanProgressCallback& onProgress) = 0;
  // Writes the stored content of |info| to a new file at |targetPath|
  // (a native path). 0 written, -1 failed. |unused| is not read.
  virtual int Extract(const RecoverFileInfo* info,
                      const base::string16& targetPath, int* unused,
                      const ExtractProgressCallback& onProgress) = 0;
  // Why the last Extract failed.
  virtual ContentError ExtractError() const { return ContentError::kNotWritten; }
  // Releases the volume handle and the directory-name cache.
  virtual void Close() = 0;
};

#endif  // VESTERLY_MODEL_ABSTRACTFILESYSTEMMODELER_H_
