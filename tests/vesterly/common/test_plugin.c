/* A plug-in for the plug-in framework's tests. PLUGIN_BASE picks the flavour:
   1000 and 2000 report their version, 3000 has no version export, 4000
   fills the whole version buffer. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

EXPORT int32_t OpenViewDialog(uint32_t a, uint32_t b, uint32_t c) {
  return (int32_t)(PLUGIN_BASE + a + b * 10 + c * 100);
}

#if PLUGIN_BASE != 3000
EXPORT void GetPluginVersion(char* buffer) {
#if PLUGIN_BASE == 4000
  memset(buffer, 'v', 1024);
#else
  sprintf(buffer, "version %d", PLUGIN_BASE);
#endif
}
#endif
