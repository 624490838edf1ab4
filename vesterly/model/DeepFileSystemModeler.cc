/*
 * Runs a deep scan through an engine library loaded at run time and turns each file the engine
 * reports into a found-file record with its content in the scan cache. Open loads the library and
 * registers the callbacks, Scan then blocks in the engine's start function, and Close makes
 * further scans return 0 until the next Open. The engine's callbacks carry no context argument, so
 * they reach the running scan through one process-wide pointer that Scan sets and clears.
 * Extraction needs no engine and goes through the common reader.
 */
#include "model/DeepFileSystemModeler.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>

#include "base/base_paths.h"
#include "base/files/file_path.h"
#include "base/files/file_util.h"
#include "base/logging.h"
#include "base/path_service.h"
#include "base/strings/utf_string_conversions.h"
#include "base/synchronization/waitable_event.h"
#include "model/BaseFileSystemModeler.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileUtil.h"
#include "model/ScanCacheContent.h"
#include "Profile/ProfileService.h"

namespace {

using EngineFileCallback = int (*)(const char*, uint32_t, const uint8_t*, int32_t);
using InitializeFunction = int (*)();
using SetCallbackFunction = int (*)(EngineFileCallback);
using StartFunction = int (*)(const char*, const char*, const uint32_t*);
using UnInitFunction = int (*)();
using PauseCallback = void (*)();
using SetPauseFunction = int (*)(PauseCallback);
using ProgressCallback = void (*)(uint64_t, uint64_t);
using SetProgressFunction = int (*)(ProgressCallback);

// The entry points of the latest load.
InitializeFunction g_initialize = nullptr;
SetCallbackFunction g_setCallback = nullptr;
StartFunction g_start = nullptr;
UnInitFunction g_unInit = nullptr;
// Optional: an engine without it is never held by a pause.
SetPauseFunction g_setPause = nullptr;
// Optional: an engine without it tells no progress.
SetProgressFunction g_setProgress = nullptr;

// The deep scan that runs now: where its files go, and the state kept by
// the content store from one file to the next. Set only while the engine
// runs, so that a late call from the engine finds no callback.
struct DeepScanState {
  // A copy, so it does not depend on the caller's function object.
  FileFoundCallback onFile;
  // Deep-found files show the volume's root as their folder.
  base::string16 folder;
  // Must outlive a single callback: each reported file continues from what the one before it left
  // here.
  ContentStoreState store;
  base::WaitableEvent* pauseEvent = nullptr;
  // Used on the scan's own thread only, where the engine tells progress.
  ScanProgressMeter* progress = nullptr;
  // The thread that called Scan; callbacks compare themselves with it before they touch the meter.
  std::thread::id thread;
};
// Points to a local of Scan, so it must be null again before that local goes. There is room for
// one scan at a time in the process.
DeepScanState* g_scan = nullptr;

// The engine reads the scan's stop flag as a plain 32-bit word.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
                  std::atomic<uint32_t>::is_always_lock_free,
              "the stop flag is shared with the engine as a 32-bit word");

}  // namespace

int DeepLibraryWrapper::Load() {
  base::FilePath folder;
  if (!base::PathService::Get(base::DIR_EXE, &folder)) return -1;
  // The platform's own prefix and suffix are added to the bare name here.
  const base::FilePath path = folder.Append(base::GetNativeLibraryName("Wendmoor"));
  if (!base::PathExists(path)) return -1;
  std::string error;
  base::NativeLibrary library = base::LoadNativeLibrary(path, &error);
  if (!library) {
    LOG(ERROR) << "deep-scan engine does not load: " << error;
    return -1;
  }
  auto initialize = reinterpret_cast<InitializeFunction>(
      base::GetFunctionPointerFromNativeLibrary(library, "DPInitialize"));
  auto start = reinterpret_cast<StartFunction>(
      base::GetFunctionPointerFromNativeLibrary(library, "DPStart"));
  auto setCallback = reinterpret_cast<SetCallbackFunction>(
      base::GetFunctionPointerFromNativeLibrary(library, "DPSetResponeCallback"));
  auto unInit = reinterpret_cast<UnInitFunction>(
      base::GetFunctionPointerFromNativeLibrary(library, "DPUnInit"));
  auto setPause = reinterpret_cast<SetPauseFunction>(
      base::GetFunctionPointerFromNativeLibrary(library, "DPSetPauseCallback"));
  auto setProgress = reinterpret_cast<SetProgressFunction>(
      base::GetFunctionPointerFromNativeLibrary(library, "DPSetProgressCallback"));
  // Kept even when an entry point turns out to be missing, since the library stays loaded either
  // way.
  library_ = library;
  if (!initialize || !start || !setCallback) return -1;
  // Published only once the three required entry points are known, so a failed load leaves those
  // of an earlier one in place. The optional ones are overwritten too, with null when this engine
  // lacks them.
  g_initialize = initialize;
  g_start = start;
  g_setCallback = setCallback;
  g_unInit = unInit;
  g_setPause = setPause;
  g_setProgress = setProgress;
  enabled_ = true;
  return 0;
}

void DeepLibraryWrapper::Forget() {
  library_ = nullptr;
  enabled_ = false;
}

DeepFileSystemModeler::DeepFileSystemModeler(PartitionerInfo* partition)
    : partition_(partition) {}

DeepFileSystemModeler::~DeepFileSystemModeler() = default;

// Load has to come first: it fills in the function pointers called below, and the required ones
// are not null once it has succeeded.
int DeepFileSystemModeler::Open() {
  if (engine_.Load() == -1) return -1;
  g_initialize();
  g_setCallback(&DeepFileSystemModeler::OnEngineFile);
  if (g_setPause) g_setPause(&DeepFileSystemModeler::OnEnginePause);
  if (g_setProgress) g_setProgress(&DeepFileSystemModeler::OnEngineProgress);
  return 0;
}

// Blocks until the engine's start function returns; found files and progress arrive through the
// static callbacks meanwhile.
int64_t DeepFileSystemModeler::Scan(PartitionerInfo* volume,
                                    const std::atomic<uint32_t>* stopFlag,
                                    base::WaitableEvent* pauseEvent,
                                    const FileFoundCallback& onFile,
                                    const ScanProgressCallback& onProgress) {
  if (!volume) return 0;
  if (!engine_.enabled() || !g_start) return 0;
  // These two strings are locals because the engine gets bare pointers into them, which must hold
  // for the whole call.
  const std::string name = base::UTF16ToUTF8(volume->GetName());
  const std::string work = ProfileService::GetInstance()->GetCacheFolder().value();
  ScanProgressMeter progress(onProgress, clock_);
  DeepScanState state{onFile,    FolderShownOnVolume(volume, base::string16()),
                      {},        pauseEvent,
                      &progress, std::this_thread::get_id()};
  {
    // Clears the pointer on every way out of the block, an exception included, while the state it
    // points to still exists.
    struct Current {
      explicit Current(DeepScanState* scan) { g_scan = scan; }
      ~Current() { g_scan = nullptr; }
    } current(&state);
    // The engine polls the flag's memory directly, so a stop requested from another thread is seen
    // without a call.
    g_start(name.c_str(), work.c_str(), reinterpret_cast<const uint32_t*>(stopFlag));
  }
  progress.End();
  return 1;
}

// Content comes from the record and not from the volume, which is why a reader with no volume
// handle will do.
int DeepFileSystemModeler::Extract(const RecoverFileInfo* info,
                                   const base::string16& targetPath, int* unused,
                                   const ExtractProgressCallback& onProgress) {
  // Stored contents are extracted as the other readers extract theirs.
  BaseFileSystemModeler plain(plat::INVALID_HANDLE_VALUE);
  const int result = plain.Extract(info, targetPath, unused, onProgress);
  // Copied out because the temporary reader, and its error with it, ends with this call.
  extractError_ = plain.ExtractError();
  return result;
}

void DeepFileSystemModeler::Close() { engine_.Forget(); }

void DeepFileSystemModeler::OnEnginePause() {
  DeepScanState* scan = g_scan;
  if (!scan) return;
  // The engine's other threads wait too; the scan's own thread times it.
  const bool own = std::this_thread::get_id() == scan->thread;
  PassScanPauseGate(scan->pauseEvent, own ? scan->progress : nullptr, nullptr);
}

void DeepFileSystemModeler::OnEngineProgress(uint64_t done, uint64_t total) {
  DeepScanState* scan = g_scan;
  // Reports from the engine's other threads are dropped, as the meter belongs to the scan's thread
  // alone. The null test must stay first, before the thread is read.
  if (!scan || std::this_thread::get_id() != scan->thread) return;
  scan->progress->Update(static_cast<double>(done), static_cast<double>(total));
}

// Takes "a/b\c.jpg" to "c.jpg", and "dir/" to an empty name. Both separators count on every
// platform, so a reported name cannot bring a folder along.
std::string DeepFileSystemModeler::BareName(const char* name) {
  std::string bare;
  if (!name) return bare;
  const char* start = name;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\') start = p + 1;
  // The cast keeps bytes from 0x80 up: as a signed char they would be negative and fail the
  // comparison. The limit counts kept bytes, not skipped ones.
  for (const char* p = start; *p && bare.size() < 255; ++p)
    if (static_cast<unsigned char>(*p) >= 0x20 && *p != 0x7F) bare.push_back(*p);
  // Tested after the filter, since dropping control bytes can itself leave "." or "..".
  if (bare == "." || bare == "..") bare.clear();
  return bare;
}

// Returns 1 in every case, also for a file that is skipped or could not be stored.
int DeepFileSystemModeler::OnEngineFile(const char* name, uint32_t, const uint8_t* content,
                                        int32_t length) {
  if (!name || !content || length <= 0) return 1;
  const std::string bare = BareName(name);
  if (bare.empty()) return 1;

  auto info = std::make_unique<RecoverFileInfo>();
  info->fileName = base::ASCIIToUTF16(bare);
  info->allocatedSize = length;
  info->dataSize = length;

  RestoreFileUtil* cache = RestoreFileUtil::GetInstance();
  if (cache) {
    uint32_t done = 0;
    // Loses nothing, as lengths of 0 or less were turned away above.
    const uint32_t total = static_cast<uint32_t>(length);
    // Stands in for the scan's store state when a file arrives while no scan is set.
    ContentStoreState scratch;
    try {
      StoredContent stored = AppendEncryptedContent(
          cache,
          [&](uint8_t* buffer, uint32_t capacity) -> int64_t {
            // Hands out the engine's buffer in order: with a capacity of 65536, a length of 100000
            // goes out as 65536, then 34464, then 0 for the end.
            const uint32_t n = std::min(capacity, total - done);
            std::memcpy(buffer, content + done, n);
            done += n;
            return n;
          },
          {g_scan ? g_scan->folder : base::string16(), info->fileName}, nullptr,
          g_scan ? &g_scan->store : &scratch);
      info->zipedDataSize = stored.zipedDataSize;
      info->fileIndex = stored.fileIndex;
      info->recordId = stored.recordId;
    } catch (const std::exception& e) {
      // Reported without stored content.
      LOG(ERROR) << "store deep-scan file: " << e.what();
      // The exception stops here instead of unwinding into the engine, and the file still reaches
      // the callback below with its name and size.
      info->zipedDataSize = 0;
      info->fileIndex = RecoverFileInfo::kNoFileIndex;
    }
  }
  info->fileExt = FindFileExtension(info->fileName);

  // The callback takes over the record through the reference. Without a scan or callback nothing
  // is released, and the unique_ptr deletes the record.
  if (g_scan && g_scan->onFile) g_scan->onFile(*info.release());
  return 1;
}
