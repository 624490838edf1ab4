/* A stand-in for the deep-scan engine: DPStart reports a fixed set of
   files, some of them malformed, passing the pause gate before each and
   telling its progress after each (unless built with FAKE_NO_PROGRESS: an
   engine without the progress entry point), and records what it was given. */
#include <stdatomic.h>
#include <stdint.h>
#include <string.h>

typedef int (*FileCallback)(const char*, uint32_t, const uint8_t*, int32_t);

static FileCallback g_callback;
static int g_initialized;
static char g_volume[64];
static uint32_t g_stopSeen;
typedef void (*PauseCallback)(void);
static PauseCallback g_pause;
static atomic_int g_pauseCalls;

__attribute__((visibility("default"))) int DPInitialize(void) { return ++g_initialized; }
__attribute__((visibility("default"))) int DPSetResponeCallback(FileCallback callback) {
  g_callback = callback;
  return 1;
}
__attribute__((visibility("default"))) int DPSetPauseCallback(PauseCallback callback) {
  g_pause = callback;
  return 1;
}
__attribute__((visibility("default"))) int DPUnInit(void) { return 1; }

/* Each file stands for this many bytes of the volume. */
#define FAKE_FILES 12
#define FAKE_BYTES_PER_FILE 1000
static int g_reported;
#ifndef FAKE_NO_PROGRESS
typedef void (*ProgressCallback)(uint64_t, uint64_t);
static ProgressCallback g_progress;
__attribute__((visibility("default"))) int DPSetProgressCallback(ProgressCallback callback) {
  g_progress = callback;
  return 1;
}
#endif

static void Report(const char* name, uint32_t value, const uint8_t* content, int32_t length) {
  if (g_pause) {
    atomic_fetch_add(&g_pauseCalls, 1);
    g_pause();
  }
  g_callback(name, value, content, length);
  ++g_reported;
#ifndef FAKE_NO_PROGRESS
  if (g_progress)
    g_progress((uint64_t)g_reported * FAKE_BYTES_PER_FILE,
               (uint64_t)FAKE_FILES * FAKE_BYTES_PER_FILE);
#endif
}

__attribute__((visibility("default"))) int DPStart(const char* volume, const char* work,
                                                   const uint32_t* stop) {
  static const uint8_t kContent[] = "carved content";
  const int32_t n = (int32_t)(sizeof(kContent) - 1);
  (void)work;
  strncpy(g_volume, volume ? volume : "", sizeof(g_volume) - 1);
  g_stopSeen = stop ? *stop : 0xFFFFFFFFu;
  g_reported = 0;
  if (!g_callback || (stop && *stop)) return 1;
  Report("f2048.jpg", 2048, kContent, n);
  Report("empty.bin", 0, kContent, 0);
  Report("negative.bin", 0, kContent, -5);
  Report("nocontent.bin", 0, NULL, n);
  Report(NULL, 0, kContent, n);
  Report("../../etc/evil.txt", 0, kContent, n);
  Report("C:\\dir\\win.doc", 0, kContent, n);
  Report("ctl\001\nname.pdf", 0, kContent, n);
  Report("..", 0, kContent, n);
  Report("dir/", 0, kContent, n);
  Report("noext", 0, kContent, n);
  Report("a.b.c", 0, kContent, n);
  return 1;
}

/* What the tests look at. */
__attribute__((visibility("default"))) int FakeInitializeCount(void) { return g_initialized; }
__attribute__((visibility("default"))) const char* FakeVolumeSeen(void) { return g_volume; }
__attribute__((visibility("default"))) uint32_t FakeStopSeen(void) { return g_stopSeen; }
/* How often the gate was entered (once before each file). */
__attribute__((visibility("default"))) int FakePauseCalls(void) { return atomic_load(&g_pauseCalls); }
