/* A stand-in for the deep-scan engine: DPStart reports a fixed set of
   files, some of them malformed, and records what it was given. */
#include <stdint.h>
#include <string.h>

typedef int (*FileCallback)(const char*, uint32_t, const uint8_t*, int32_t);

static FileCallback g_callback;
static int g_initialized;
static char g_volume[64];
static uint32_t g_stopSeen;

__attribute__((visibility("default"))) int DPInitialize(void) { return ++g_initialized; }
__attribute__((visibility("default"))) int DPSetResponeCallback(FileCallback callback) {
  g_callback = callback;
  return 1;
}
__attribute__((visibility("default"))) int DPUnInit(void) { return 1; }

__attribute__((visibility("default"))) int DPStart(const char* volume, const char* work,
                                                   const uint32_t* stop) {
  static const uint8_t kContent[] = "carved content";
  const int32_t n = (int32_t)(sizeof(kContent) - 1);
  (void)work;
  strncpy(g_volume, volume ? volume : "", sizeof(g_volume) - 1);
  g_stopSeen = stop ? *stop : 0xFFFFFFFFu;
  if (!g_callback || (stop && *stop)) return 1;
  g_callback("f2048.jpg", 2048, kContent, n);
  g_callback("empty.bin", 0, kContent, 0);
  g_callback("negative.bin", 0, kContent, -5);
  g_callback("nocontent.bin", 0, NULL, n);
  g_callback(NULL, 0, kContent, n);
  g_callback("../../etc/evil.txt", 0, kContent, n);
  g_callback("C:\\dir\\win.doc", 0, kContent, n);
  g_callback("ctl\001\nname.pdf", 0, kContent, n);
  g_callback("..", 0, kContent, n);
  g_callback("dir/", 0, kContent, n);
  g_callback("noext", 0, kContent, n);
  g_callback("a.b.c", 0, kContent, n);
  return 1;
}

/* What the tests look at. */
__attribute__((visibility("default"))) int FakeInitializeCount(void) { return g_initialized; }
__attribute__((visibility("default"))) const char* FakeVolumeSeen(void) { return g_volume; }
__attribute__((visibility("default"))) uint32_t FakeStopSeen(void) { return g_stopSeen; }
