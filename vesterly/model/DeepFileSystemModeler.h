#ifndef VESTERLY_MODEL_DEEPFILESYSTEMMODELER_H_
#define VESTERLY_MODEL_DEEPFILESYSTEMMODELER_H_

#include <cstdint>
#include <string>

#include "base/native_library.h"
#include "model/AbstractFileSystemModeler.h"
#include "model/ScanProgressMeter.h"

class PartitionerInfo;

// The deep-scan engine library in the program folder. Its entry points are
// kept process-wide from each load on; the library is never unloaded.
class DeepLibraryWrapper {
 public:
  DeepLibraryWrapper() = default;
  DeepLibraryWrapper(const DeepLibraryWrapper&) = delete;
  DeepLibraryWrapper& operator=(const DeepLibraryWrapper&) = delete;

  // 0 when the engine was loaded and has its entry points; -1 when its file
  // is missing, does not load or lacks one of them.
  int Load();
  bool enabled() const { return enabled_; }
  // Lets go of the library without unloading it.
  void Forget();

 private:
  base::NativeLibrary library_ = nullptr;
  bool enabled_ = false;
};

// The deep-scan reader: hands the raw volume to the engine, which reports
// each file it finds by name and whole content; each becomes a found file
// whose content is stored in the scan cache like that of the other readers.
class DeepFileSystemModeler : public AbstractFileSystemModeler {
 public:
  explicit DeepFileSystemModeler(PartitionerInfo* partition);
  ~DeepFileSystemModeler() override;

  const char* GetClassName() const override { return "DeepFileSystemModeler"; }
  // 0 when the engine is ready, -1 when it cannot be loaded.
  int Open() override;
  // 1 when the engine ran over the volume, 0 otherwise. The engine passes
  // the pause gate at each block it reads and before each file it reports.
  // Progress is the share of the volume's bytes the engine has read, when
  // it tells it; the scan ends with 100 percent.
  int64_t Scan(PartitionerInfo* volume, const std::atomic<uint32_t>* stopFlag,
               base::WaitableEvent* pauseEvent, const FileFoundCallback& onFile,
               const ScanProgressCallback& onProgress) override;
  int Extract(const RecoverFileInfo* info, const base::string16& targetPath, int* unused,
              const ExtractProgressCallback& onProgress) override;
  ContentError ExtractError() const override { return extractError_; }
  void Close() override;

  // The engine's per-file callback. A missing name or content, or a length
  // of 0 or less, or a name with nothing usable left, makes no record.
  static int OnEngineFile(const char* name, uint32_t value, const uint8_t* content,
                          int32_t length);
  // The engine's pause callback: waits while the running scan is paused.
  static void OnEnginePause();
  // The engine's progress callback: |done| of |total| bytes of work read.
  static void OnEngineProgress(uint64_t done, uint64_t total);
  // The clock of the time-left estimate (tests); empty: the steady clock.
  void SetClock(ScanProgressMeter::Clock clock) { clock_ = std::move(clock); }
  // The engine's name as one bare file name: the part after the last '/'
  // or '\', without control bytes, at most 255 bytes; empty when nothing
  // usable is left ("", "." or "..").
  static std::string BareName(const char* name);

 private:
  PartitionerInfo* partition_;
  DeepLibraryWrapper engine_;
  ScanProgressMeter::Clock clock_;
  ContentError extractError_ = ContentError::kNone;
};

#endif  // VESTERLY_MODEL_DEEPFILESYSTEMMODELER_H_
