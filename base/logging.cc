/*
 * Turns each streamed message into one timestamped line and appends it to a log file. The work
 * happens in the LogMessage destructor, which drops messages below the minimum level, builds the
 * line, opens the file if needed and writes. Path, descriptor and level are globals guarded by
 * g_log_lock. That mutex is not recursive, so code that may itself log must run without it.
 */
#include "base/logging.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "base/base_paths.h"
#include "base/path_service.h"

namespace logging {

namespace {

std::mutex g_log_lock;
base::FilePath g_log_path;
bool g_log_path_set = false;
int g_log_fd = -1;
int g_min_level = LOG_INFO;

const char* SeverityName(LogSeverity severity) {
  switch (severity) {
    case LOG_INFO:
      return "INFO";
    case LOG_WARNING:
      return "WARNING";
    case LOG_ERROR:
      return "ERROR";
  }
  return "UNKNOWN";
}

base::FilePath DefaultLogPath() {
  base::FilePath dir;
  if (base::PathService::Get(base::DIR_EXE, &dir) && !dir.empty())
    return dir.Append("debug.log");
  return base::FilePath("./debug.log");
}

// Called with g_log_lock held; |default_path| was found without the lock
// (a path provider may log).
bool EnsureLogFileOpen(const base::FilePath& default_path) {
  if (g_log_fd >= 0)
    return true;
  if (!g_log_path_set) {
    // The default is remembered, so a reopen after CloseLogFile returns to the same file.
    g_log_path = default_path;
    g_log_path_set = true;
  }
  // If opening fails the descriptor stays negative, and the next message tries again.
  g_log_fd = open(g_log_path.value().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  return g_log_fd >= 0;
}

// Continues after short writes: if 60 of 100 bytes are taken, the next call starts at offset 60
// with 40 left.
void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      // Other errors drop the rest silently; logging here would lock g_log_lock a second time.
      return;
    }
    done += static_cast<size_t>(n);
  }
}

const char* BaseName(const char* file) {
  const char* slash = std::strrchr(file, '/');
  return slash ? slash + 1 : file;
}

}  // namespace

void SetLogFilePath(const base::FilePath& path) {
  std::lock_guard<std::mutex> hold(g_log_lock);
  // Closing the old descriptor makes the next message open the new path. An empty path brings the
  // default back.
  if (g_log_fd >= 0) {
    close(g_log_fd);
    g_log_fd = -1;
  }
  g_log_path = path;
  g_log_path_set = !path.empty();
}

base::FilePath GetLogFilePath() {
  {
    std::lock_guard<std::mutex> hold(g_log_lock);
    if (g_log_path_set)
      return g_log_path;
  }
  return DefaultLogPath();
}

void SetMinLogLevel(int level) {
  std::lock_guard<std::mutex> hold(g_log_lock);
  g_min_level = level;
}

int GetMinLogLevel() {
  std::lock_guard<std::mutex> hold(g_log_lock);
  return g_min_level;
}

void CloseLogFile() {
  std::lock_guard<std::mutex> hold(g_log_lock);
  if (g_log_fd >= 0) {
    close(g_log_fd);
    g_log_fd = -1;
  }
}

LogMessage::LogMessage(const char* file, int line, LogSeverity severity)
    : file_(file), line_(line), severity_(severity) {}

LogMessage::~LogMessage() {
  if (severity_ < GetMinLogLevel())
    return;

  struct timeval tv;
  gettimeofday(&tv, nullptr);
  struct tm local {};
  time_t seconds = tv.tv_sec;
  localtime_r(&seconds, &local);
  char prefix[64];
  // tm_mon counts from 0, hence the + 1. An INFO message on March 5 at 14:07:09.042 starts with
  // "[0305/140709.042:INFO:".
  std::snprintf(prefix, sizeof(prefix), "[%02d%02d/%02d%02d%02d.%03d:%s:", local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(tv.tv_usec / 1000), SeverityName(severity_));
  std::string text = prefix;
  text += BaseName(file_ ? file_ : "");
  text += '(';
  text += std::to_string(line_);
  text += ")] ";
  text += stream_.str();
  if (text.empty() || text.back() != '\n')
    text.push_back('\n');

  bool need_default;
  {
    std::lock_guard<std::mutex> hold(g_log_lock);
    // DefaultLogPath must run between the two locked blocks. If another thread sets a path
    // meanwhile, EnsureLogFileOpen uses that one and ignores the default.
    need_default = !g_log_path_set && g_log_fd < 0;
  }
  const base::FilePath default_path = need_default ? DefaultLogPath() : base::FilePath();
  {
    std::lock_guard<std::mutex> hold(g_log_lock);
    if (EnsureLogFileOpen(default_path.empty() ? base::FilePath("./debug.log") : default_path)) {
      // The advisory lock on the log file keeps lines of several processes
      // that share it whole.
      while (flock(g_log_fd, LOCK_EX) == -1 && errno == EINTR) {
      }
      WriteAll(g_log_fd, text);
      flock(g_log_fd, LOCK_UN);
    }
  }
  // Errors reach stderr even when the log file could not be opened.
  if (severity_ >= LOG_ERROR)
    WriteAll(STDERR_FILENO, text);
}

}  // namespace logging
