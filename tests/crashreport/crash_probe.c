/* Crashes on purpose with the signal named by its argument, after starting
 * the crash reporter ("end": started and ended again first). */
#include <signal.h>
#include <stdlib.h>
#include <string.h>

#include "crashreport/crash_report.h"

volatile int g_zero = 0;

__attribute__((noinline)) void CrashOnPurpose(const char* how) {
  if (strcmp(how, "SIGSEGV") == 0) {
    *(volatile int*)(long)g_zero = 1;
  } else if (strcmp(how, "SIGFPE") == 0) {
    g_zero = 7 / g_zero;
  } else if (strcmp(how, "SIGILL") == 0) {
    __builtin_trap();
  } else if (strcmp(how, "SIGABRT") == 0) {
    abort();
  } else if (strcmp(how, "SIGBUS") == 0) {
    raise(SIGBUS);
  }
  /* Keeps the calls above from becoming jumps, so this frame shows. */
  g_zero = 0;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  CrashReportInit("9.8.7.6", 0);
  if (argc > 2 && strcmp(argv[2], "end") == 0) CrashReportEnd();
  CrashOnPurpose(argv[1]);
  return 3;
}
