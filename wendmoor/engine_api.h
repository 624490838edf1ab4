#ifndef WENDMOOR_ENGINE_API_H_
#define WENDMOOR_ENGINE_API_H_

#include <stdint.h>

// The C entry points of the deep-scan engine.
#ifdef __cplusplus
extern "C" {
#endif

#define WENDMOOR_EXPORT __attribute__((visibility("default")))

// Called once per found file with its name ("f<sector>.<ext>"), the low 32
// bits of its first sector, its whole content and the content's length.
// The content is valid only during the call. Returns 1.
typedef int (*DPFileCallback)(const char* name, uint32_t sector, const uint8_t* data,
                              int32_t length);

WENDMOOR_EXPORT int DPInitialize(void);
WENDMOOR_EXPORT int DPSetResponeCallback(DPFileCallback callback);
// Called by the engine at each block it reads and before each file it
// reports, from any of its threads; returns when the scan may go on (the
// caller opens it again when the scan is stopped). Optional: an engine
// user that never sets it is never held.
typedef void (*DPPauseCallback)(void);
WENDMOOR_EXPORT int DPSetPauseCallback(DPPauseCallback callback);
// Called by the engine on the thread that called DPStart as the scan goes
// on: |done| bytes of the work's |total| have been read, the work being the
// volume's bytes and those read ahead around found starts so far. Optional: an
// engine user that never sets it is told nothing.
typedef void (*DPProgressCallback)(uint64_t done, uint64_t total);
WENDMOOR_EXPORT int DPSetProgressCallback(DPProgressCallback callback);
// Scans the volume ("D:", UTF-8) and reports each file found through the
// callback, from one thread of the engine's own at a time; returns when done
// or when *stopFlag becomes non-zero, after the last callback has returned.
// The work folder is not written to.
WENDMOOR_EXPORT int DPStart(const char* volume, const char* workFolder, const uint32_t* stopFlag);
WENDMOOR_EXPORT int DPUnInit(void);

#ifdef __cplusplus
}
#endif

#endif  // WENDMOOR_ENGINE_API_H_
