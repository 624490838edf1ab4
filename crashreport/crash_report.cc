#include "crashreport/crash_report.h"

#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "base/base_paths.h"
#include "base/files/file_path.h"
#include "base/path_service.h"
#include "crashreport/signal_safe_text.h"
#include "platform/special_folders.h"

#define CRASH_REPORT_EXPORT extern "C" __attribute__((visibility("default")))

namespace crashreport {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr int kMaxFrames = 128;
// Report names tried when one of the same second and process exists.
constexpr int kNameAttempts = 100;

// Everything the handler needs, made ready by CrashReportInit so that the
// handler only formats and writes.
struct Settings {
  char version[64];
  char program_name[NAME_MAX + 1];
  char program_folder[PATH_MAX];
  char state_folder[PATH_MAX];
  bool give_to_user;  // root working for another user: reports are theirs
  uid_t uid;
  gid_t gid;
  bool installed;
  bool own_alt_stack;
  struct sigaction previous[kSignalCount];
};

Settings g_settings;
std::atomic<bool> g_reporting{false};
alignas(16) char g_alt_stack[64 * 1024];

// Copies |text| when it fits, else leaves |out| empty.
template <size_t N>
void CopyText(char (&out)[N], const std::string& text) {
  out[0] = '\0';
  if (text.size() < N) memcpy(out, text.c_str(), text.size() + 1);
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void WriteText(int fd, const SignalSafeText& text) { WriteAll(fd, text.c_str(), text.length()); }

// Creates each missing folder of |path| (mode 0700, given to the user).
void MakeFolders(const char* path) {
  char prefix[PATH_MAX];
  SignalSafeText text(prefix, sizeof(prefix));
  text.Append(path);
  const size_t length = text.length();
  for (size_t i = 1; i <= length; ++i) {
    if (i < length && prefix[i] != '/') continue;
    const char saved = prefix[i];
    prefix[i] = '\0';
    if (mkdir(prefix, 0700) == 0 && g_settings.give_to_user &&
        chown(prefix, g_settings.uid, g_settings.gid) != 0) {
      // Still usable by root; the report goes on.
    }
    prefix[i] = saved;
  }
}

// Opens a new report file "<folder>/<stem>[-n].txt"; never follows a link
// or opens an existing file. -1 when the folder takes no new file.
int OpenReport(const char* folder, const char* stem, char* path, size_t path_size) {
  if (!folder[0]) return -1;
  for (int n = 0; n < kNameAttempts; ++n) {
    SignalSafeText text(path, path_size);
    text.Append(folder).Append("/").Append(stem);
    if (n > 0) text.Append("-").AppendDecimal(static_cast<uint64_t>(n));
    text.Append(".txt");
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST && errno != EINTR) return -1;
  }
  return -1;
}

void WriteReport(int signal_number, const siginfo_t* info) {
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  const CivilTime t = CivilTimeFromUnix(now.tv_sec);
  const pid_t pid = getpid();

  char stem[NAME_MAX + 1];
  SignalSafeText name(stem, sizeof(stem) - 16);
  name.Append(g_settings.program_name[0] ? g_settings.program_name : "program")
      .Append("-crash-")
      .AppendSignedDecimal(t.year)
      .AppendDecimal(static_cast<uint64_t>(t.month), 2)
      .AppendDecimal(static_cast<uint64_t>(t.day), 2)
      .Append("-")
      .AppendDecimal(static_cast<uint64_t>(t.hour), 2)
      .AppendDecimal(static_cast<uint64_t>(t.minute), 2)
      .AppendDecimal(static_cast<uint64_t>(t.second), 2)
      .Append("-")
      .AppendDecimal(static_cast<uint64_t>(pid));

  char path[PATH_MAX];
  int fd = OpenReport(g_settings.program_folder, stem, path, sizeof(path));
  if (fd < 0 && g_settings.state_folder[0]) {
    MakeFolders(g_settings.state_folder);
    fd = OpenReport(g_settings.state_folder, stem, path, sizeof(path));
  }
  if (fd < 0) return;
  if (g_settings.give_to_user && fchown(fd, g_settings.uid, g_settings.gid) != 0) {
    // The report stays root's; still worth writing.
  }

  char buffer[1024];
  SignalSafeText text(buffer, sizeof(buffer));
  const char* signal_name = SignalName(signal_number);
  text.Append("Crash report\nProgram: ")
      .Append(g_settings.program_name)
      .Append("\nVersion: ")
      .Append(g_settings.version)
      .Append("\nTime (UTC): ")
      .AppendSignedDecimal(t.year)
      .Append("-")
      .AppendDecimal(static_cast<uint64_t>(t.month), 2)
      .Append("-")
      .AppendDecimal(static_cast<uint64_t>(t.day), 2)
      .Append(" ")
      .AppendDecimal(static_cast<uint64_t>(t.hour), 2)
      .Append(":")
      .AppendDecimal(static_cast<uint64_t>(t.minute), 2)
      .Append(":")
      .AppendDecimal(static_cast<uint64_t>(t.second), 2)
      .Append("\nProcess: ")
      .AppendDecimal(static_cast<uint64_t>(pid))
      .Append(", thread ")
      .AppendSignedDecimal(syscall(SYS_gettid))
      .Append("\nSignal: ")
      .AppendSignedDecimal(signal_number)
      .Append(" (")
      .Append(signal_name ? signal_name : "?")
      .Append("), code ")
      .AppendSignedDecimal(info ? info->si_code : 0);
  if (info && signal_number != SIGABRT)
    text.Append(", address ").AppendHex(reinterpret_cast<uintptr_t>(info->si_addr));
  text.Append("\nBacktrace:\n");
  WriteText(fd, text);

  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  backtrace_symbols_fd(frames, count, fd);
  close(fd);

  SignalSafeText note(buffer, sizeof(buffer));
  note.Append(g_settings.program_name)
      .Append(": fatal signal ")
      .Append(signal_name ? signal_name : "?")
      .Append("; crash report written to ")
      .Append(path)
      .Append("\n");
  WriteText(STDERR_FILENO, note);
}

void OnFatalSignal(int signal_number, siginfo_t* info, void*) {
  if (!g_reporting.exchange(true)) {
    WriteReport(signal_number, info);
  } else {
    // Another thread is writing its report and will end the process; give
    // it a few seconds.
    struct timespec pause = {0, 100 * 1000 * 1000};
    for (int i = 0; i < 50; ++i) nanosleep(&pause, nullptr);
  }
  // The default action ends the process: at once for a raised signal (it is
  // delivered when this handler returns), or when a faulting instruction runs
  // again.
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  raise(signal_number);
}

void PrepareSettings(const char* version) {
  CopyText(g_settings.version, version ? std::string(version).substr(0, 63) : std::string());
  if (g_settings.installed) return;

  base::FilePath exe;
  if (base::PathService::Get(base::FILE_EXE, &exe)) {
    CopyText(g_settings.program_name, exe.BaseName().value());
    CopyText(g_settings.program_folder, exe.DirName().value());
  }
  const base::FilePath local = plat::GetSpecialFolder(plat::SpecialFolder::kLocalAppData);
  g_settings.state_folder[0] = '\0';
  if (!local.empty())
    CopyText(g_settings.state_folder, local.Append(std::string_view("KZTRecovery"))
                                          .Append(std::string_view("CrashReport"))
                                          .value());
  const plat::InvokingUser user = plat::GetInvokingUser();
  g_settings.give_to_user = user.elevated;
  g_settings.uid = user.uid;
  g_settings.gid = user.gid;
}

}  // namespace
}  // namespace crashreport

using crashreport::g_settings;

CRASH_REPORT_EXPORT int CrashReportInit(const char* version, int flags) {
  (void)flags;
  crashreport::PrepareSettings(version);
  if (g_settings.installed) return 0;

  // backtrace() loads its unwinder on first use; do that now, not in the
  // handler.
  void* frames[2];
  backtrace(frames, 2);

  // A stack of its own, so that a stack overflow can still be reported.
  stack_t current = {};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t stack = {};
    stack.ss_sp = crashreport::g_alt_stack;
    stack.ss_size = sizeof(crashreport::g_alt_stack);
    g_settings.own_alt_stack = sigaltstack(&stack, nullptr) == 0;
  }

  struct sigaction action = {};
  action.sa_sigaction = crashreport::OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < crashreport::kSignalCount; ++i) {
    if (sigaction(crashreport::kSignals[i], &action, &g_settings.previous[i]) != 0) {
      for (int j = 0; j < i; ++j)
        sigaction(crashreport::kSignals[j], &g_settings.previous[j], nullptr);
      return -1;
    }
  }
  g_settings.installed = true;
  return 0;
}

CRASH_REPORT_EXPORT void CrashReportEnd() {
  if (!g_settings.installed) return;
  for (int i = 0; i < crashreport::kSignalCount; ++i)
    sigaction(crashreport::kSignals[i], &g_settings.previous[i], nullptr);
  if (g_settings.own_alt_stack) {
    stack_t stack = {};
    stack.ss_flags = SS_DISABLE;
    sigaltstack(&stack, nullptr);
    g_settings.own_alt_stack = false;
  }
  g_settings.installed = false;
}
