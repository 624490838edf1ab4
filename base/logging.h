#ifndef BASE_LOGGING_H_
#define BASE_LOGGING_H_

#include <sstream>
#include <string>

#include "base/files/file_path.h"

// Checks are on unless the build turns them off (the release configuration).
#ifndef TOLVANE_DCHECK_ON
#define TOLVANE_DCHECK_ON 1
#endif

namespace logging {

enum LogSeverity : int {
  LOG_INFO = 0,
  LOG_WARNING = 1,
  LOG_ERROR = 2,
};

// Log file; by default "debug.log" beside the running program (or in the
// current folder when the program's folder is unknown).
void SetLogFilePath(const base::FilePath& path);
base::FilePath GetLogFilePath();

void SetMinLogLevel(int level);  // default LOG_INFO
int GetMinLogLevel();
// Closes the log file; the next message opens it again.
void CloseLogFile();

// One message: collected by the stream, written as one line when destroyed:
// "[MMDD/HHMMSS.mmm:SEVERITY:file.cc(line)] text". Errors also go to stderr.
class LogMessage {
 public:
  LogMessage(const char* file, int line, LogSeverity severity);
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;
  ~LogMessage();

  std::ostream& stream() { return stream_; }

 private:
  const char* file_;
  int line_;
  LogSeverity severity_;
  std::ostringstream stream_;
};

// Lets the ?: in the macros below take a stream on one side and void on the other.
struct LogMessageVoidify {
  void operator&(std::ostream&) {}
};

}  // namespace logging

#define LOG(severity)                                                          \
  ::logging::LogMessage(__FILE__, __LINE__, ::logging::LOG_##severity).stream()

#define LOG_IF(severity, condition)                                            \
  !(condition) ? (void)0 : ::logging::LogMessageVoidify() & LOG(severity)

// A failed check logs "Check failed: <expression>. " and the program goes on.
#if TOLVANE_DCHECK_ON
#define DCHECK(condition)                                                      \
  (condition) ? (void)0                                                        \
              : ::logging::LogMessageVoidify() &                               \
                    ::logging::LogMessage(__FILE__, __LINE__,                  \
                                          ::logging::LOG_ERROR)                \
                            .stream()                                          \
                        << "Check failed: " #condition ". "
#else
#define DCHECK(condition)                                                      \
  while (false && (condition))                                                 \
  ::logging::LogMessageVoidify() & LOG(ERROR)
#endif

// Debug-only logging, compiled out (arguments not evaluated) with the checks.
#if TOLVANE_DCHECK_ON
#define DLOG(severity) LOG(severity)
#define DLOG_IF(severity, condition) LOG_IF(severity, condition)
#else
#define DLOG(severity)                                                         \
  while (false) ::logging::LogMessageVoidify() & LOG(severity)
#define DLOG_IF(severity, condition)                                           \
  while (false && (condition)) ::logging::LogMessageVoidify() & LOG(severity)
#endif

#define NOTREACHED() DCHECK(false)

#endif  // BASE_LOGGING_H_
