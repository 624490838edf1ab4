/*
 * Runs a small probe program that crashes on purpose and checks the report left behind. Each test
 * forks a child that executes the probe, reads its wait status, then searches the program folder
 * and the state folder for report files. The fixture builds both folders in a fresh temporary
 * directory, so reports of other runs cannot be counted. A last test reads the dynamic symbol
 * tables of two built programs, because backtraces can name only functions listed there.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/files/file_path.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"

namespace {

// The user and group number of nobody on common Linux systems, used where the test runs as root
// and needs a process without root's rights.
constexpr uid_t kNobody = 65534;

// The probe and the reporter copied into a folder of their own, as in a
// program folder.
class CrashReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    program_ = dir_.GetPath().Append(std::string_view("program"));
    state_ = dir_.GetPath().Append(std::string_view("state"));
    ASSERT_TRUE(base::CreateDirectory(program_));
    ASSERT_TRUE(base::CreateDirectory(state_));
    ASSERT_TRUE(base::CopyFile(base::FilePath(CRASH_PROBE), Probe()));
    ASSERT_TRUE(base::CopyFile(base::FilePath(CRASH_REPORT_LIBRARY),
                               program_.Append(std::string_view("libCrashReport.so"))));
    // The probe may run as another user, who needs to enter both folders and execute the file, but
    // must not be able to write into the program folder.
    for (const base::FilePath& path : {dir_.GetPath(), program_, Probe()})
      ASSERT_EQ(0, chmod(path.value().c_str(), 0755));
  }

  // A test may have made the folder read-only. Write permission has to be back before dir_ is
  // destroyed, or the files inside could not be deleted.
  void TearDown() override { chmod(program_.value().c_str(), 0755); }

  base::FilePath Probe() const { return program_.Append(std::string_view("crash_probe")); }

  // Runs the probe; its wait status, or -1.
  int RunProbe(const std::string& how, bool end_first = false, bool as_nobody = false) {
    // The child leaves this function only through execl or _exit, so it never goes on running the
    // parent's tests.
    pid_t pid = fork();
    if (pid == 0) {
      // No core files from these crashes.
      struct rlimit no_core = {0, 0};
      // The limit survives execl and therefore holds for the probe too.
      setrlimit(RLIMIT_CORE, &no_core);
      // The group has to change first: after setuid the process no longer has the right to change
      // it.
      if (as_nobody && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(100);
      // Points the fallback location into the test's own directory, away from the real user's
      // state folder.
      setenv("XDG_STATE_HOME", state_.value().c_str(), 1);
      const std::string probe = Probe().value();
      if (end_first)
        execl(probe.c_str(), probe.c_str(), how.c_str(), "end", static_cast<char*>(nullptr));
      else
        execl(probe.c_str(), probe.c_str(), how.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl failed. Like 100 above, this is a normal exit, so Signal turns it
      // into -1 and the caller's check fails.
      _exit(101);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return status;
  }

  // The signal that ended the probe, or -1.
  static int Signal(int status) {
    // -1 from RunProbe is not a wait status, so it is ruled out before the macros look at it.
    return status != -1 && WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  }

  // The reports in |folder|.
  static std::vector<base::FilePath> Reports(const base::FilePath& folder) {
    std::vector<base::FilePath> found;
    // With an error code the iterator does not throw. A folder that does not exist gives an empty
    // list, which is what the tests expecting no report rely on.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.value(), ec), end; !ec && it != end;
         it.increment(ec))
      if (it->path().filename().string().rfind("crash_probe-crash-", 0) == 0)
        found.push_back(base::FilePath(it->path().string()));
    return found;
  }

  // |names_crash_site|: the frame where the signal came from is named too
  // (code the compiler moved into a function's cold part has no name).
  static void ExpectReport(const base::FilePath& report, const std::string& signal_name,
                           int signal_number, bool names_crash_site = false) {
    std::string text;
    ASSERT_TRUE(base::ReadFileToString(report, &text));
    EXPECT_NE(std::string::npos, text.find("Version: 9.8.7.6\n")) << text;
    EXPECT_NE(std::string::npos,
              text.find("Signal: " + std::to_string(signal_number) + " (" + signal_name + ")"))
        << text;
    const size_t trace = text.find("Backtrace:\n");
    ASSERT_NE(std::string::npos, trace) << text;
    // The frames go back through the program to its main function, named.
    const size_t crashed = text.find("crash_probe(CrashOnPurpose+", trace);
    if (names_crash_site) EXPECT_NE(std::string::npos, crashed) << text;
    EXPECT_NE(std::string::npos,
              text.find("crash_probe(main+", crashed == std::string::npos ? trace : crashed))
        << text;
    struct stat info;
    ASSERT_EQ(0, stat(report.value().c_str(), &info));
    // Only the owner may read or write a report.
    EXPECT_EQ(0600u, info.st_mode & 0777);
  }

  base::ScopedTempDir dir_;
  base::FilePath program_;
  base::FilePath state_;
};

TEST_F(CrashReportTest, EachFatalSignalLeavesOneReportBesideTheProgram) {
  const struct {
    const char* name;
    int number;
    bool names_crash_site;
  } kCases[] = {{"SIGSEGV", SIGSEGV, true}, {"SIGFPE", SIGFPE, true}, {"SIGILL", SIGILL, false},
                {"SIGABRT", SIGABRT, false}, {"SIGBUS", SIGBUS, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The wait status must still show the original signal: writing a report may not turn the crash
    // into a normal exit.
    EXPECT_EQ(c.number, Signal(RunProbe(c.name)));
    std::vector<base::FilePath> reports = Reports(program_);
    ASSERT_EQ(1u, reports.size());
    ExpectReport(reports[0], c.name, c.number, c.names_crash_site);
    // The next case uses the same folder and expects exactly one report, so this one has to go.
    ASSERT_TRUE(base::DeleteFile(reports[0]));
  }
}

TEST_F(CrashReportTest, AProgramFolderThatTakesNoFileSendsTheReportToTheStateFolder) {
  // Permission bits do not stop root from writing. As root the probe therefore runs as nobody, who
  // owns the state folder but not the program folder; otherwise the program folder is made
  // read-only.
  const bool root = geteuid() == 0;
  if (root)
    ASSERT_EQ(0, chown(state_.value().c_str(), kNobody, kNobody));
  else
    ASSERT_EQ(0, chmod(program_.value().c_str(), 0555));
  EXPECT_EQ(SIGSEGV, Signal(RunProbe("SIGSEGV", false, root)));
  EXPECT_TRUE(Reports(program_).empty());
  std::vector<base::FilePath> reports =
      Reports(state_.Append(std::string_view("KZTRecovery")).Append(std::string_view("CrashReport")));
  ASSERT_EQ(1u, reports.size());
  ExpectReport(reports[0], "SIGSEGV", SIGSEGV);
}

TEST_F(CrashReportTest, AfterTheEndNoReportIsWritten) {
  // The handlers from before take the crash (a sanitizer's ends the process
  // in its own way).
  const int status = RunProbe("SIGSEGV", true);
  ASSERT_NE(-1, status);
  // The probe's main returns 3 only when CrashOnPurpose came back, that is, when no crash
  // happened. The signal itself is not checked.
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "the probe did not crash";
  EXPECT_TRUE(Reports(program_).empty());
  EXPECT_TRUE(Reports(state_.Append(std::string_view("KZTRecovery"))
                          .Append(std::string_view("CrashReport")))
                  .empty());
}

// The functions a program defines in its dynamic symbol table: the names
// that backtrace_symbols_fd can give its frames.
std::set<std::string> ExportedFunctions(const char* program) {
  // Stays empty if the file cannot be read or is not a 64-bit ELF file of the expected layout,
  // which makes the caller's checks fail instead of crashing the test.
  std::set<std::string> names;
  std::string bytes;
  if (!base::ReadFileToString(base::FilePath(program), &bytes) || bytes.size() < sizeof(Elf64_Ehdr))
    return names;
  Elf64_Ehdr header;
  // Headers are copied out because their place in the string need not be aligned for the struct.
  memcpy(&header, bytes.data(), sizeof(header));
  if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_shentsize != sizeof(Elf64_Shdr) ||
      header.e_shoff + uint64_t{header.e_shnum} * sizeof(Elf64_Shdr) > bytes.size())
    return names;
  // Copies section header i; the caller has to keep i below e_shnum.
  auto section = [&](size_t i) {
    Elf64_Shdr s;
    memcpy(&s, bytes.data() + header.e_shoff + i * sizeof(Elf64_Shdr), sizeof(s));
    return s;
  };
  for (size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr symbols = section(i);
    // For a dynamic symbol table, sh_link is the index of the section that holds its names.
    if (symbols.sh_type != SHT_DYNSYM || symbols.sh_link >= header.e_shnum) continue;
    const Elf64_Shdr strings = section(symbols.sh_link);
    if (symbols.sh_offset + symbols.sh_size > bytes.size() ||
        strings.sh_offset + strings.sh_size > bytes.size())
      return names;
    // Visits whole entries only: with 24-byte symbols and a size of 60 it reads at 0 and 24 and
    // leaves the last 12 bytes.
    for (uint64_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      memcpy(&symbol, bytes.data() + symbols.sh_offset + at, sizeof(symbol));
      // A symbol without a section is imported from a library, so it is not a function this
      // program defines.
      if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF ||
          symbol.st_name >= strings.sh_size)
        continue;
      const char* name = bytes.data() + strings.sh_offset + symbol.st_name;
      // The length is bounded by the rest of the string section, in case a name there has no
      // closing zero.
      names.insert(std::string(name, strnlen(name, strings.sh_size - symbol.st_name)));
    }
  }
  return names;
}

TEST(CrashReportProgramsTest, TheProgramsNameTheirFunctionsInBacktraces) {
  for (const char* program : {VESTERLY_PROGRAM, LAUNCHER_PROGRAM}) {
    SCOPED_TRACE(program);
    const std::set<std::string> functions = ExportedFunctions(program);
    // Executables do not normally export their own functions, so finding main here shows the
    // programs were linked to do so.
    EXPECT_EQ(1u, functions.count("main"));
    // Functions of the program's own code, not only its entry.
    EXPECT_GT(functions.size(), 100u);
  }
}

}  // namespace
