#ifndef CRASHREPORT_CRASH_REPORT_H_
#define CRASHREPORT_CRASH_REPORT_H_

// The exports of the crash reporter (libCrashReport.so beside the program).
//
// After CrashReportInit a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) writes a report with the version, the signal and a backtrace
// into a new file "<program>-crash-<date>-<time>-<pid>.txt" in the program
// folder or, when that folder takes no new file, in
// <local app data>/KZTRecovery/CrashReport; then the signal's default
// action ends the process.

#ifdef __cplusplus
extern "C" {
#endif

// Installs the handlers for the calling process and keeps |version| (at
// most 63 bytes of it) for the reports. |flags| is reserved (0). Returns 0,
// or -1 when a handler cannot be installed. A second call only takes the
// new version.
int CrashReportInit(const char* version, int flags);

// Puts back the handlers that were there before CrashReportInit.
void CrashReportEnd(void);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // CRASHREPORT_CRASH_REPORT_H_
