/*
 * Runs real processes to check how the main program gets started: the built launcher is copied
 * beside a small shell script that takes the main program's place and writes what it received to a
 * report file. One test runs the elevated command without its pkexec word, so it needs no rights.
 * Each test works in temporary folders of its own.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "base/files/scoped_temp_dir.h"
#include "launcher/launch_command.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The launcher, copied into a folder beside a stand-in main program, starts
// that program from its own folder with exactly "-desktop" and returns.
TEST(LauncherProcessTest, StartsMainProgramFromItsOwnFolder) {
  if (geteuid() != 0)
    GTEST_SKIP() << "without root the launcher asks pkexec for rights";
  base::ScopedTempDir program_dir;
  base::ScopedTempDir other_dir;
  ASSERT_TRUE(program_dir.CreateUniqueTempDir());
  ASSERT_TRUE(other_dir.CreateUniqueTempDir());
  const fs::path folder = program_dir.GetPath().value();
  // The script writes started.tmp and then renames it, so once this file exists its text is
  // complete and the waiting loop below cannot read half a report.
  const fs::path report = folder / "started.txt";

  fs::copy_file(fs::path(TOLVANE_PROGRAM_DIR) / "Launcher", folder / "Launcher");
  {
    // The inner block closes the stream before the script is run; Linux refuses to execute a file
    // that is still open for writing.
    std::ofstream stub(folder / "Vesterly");
    stub << "#!/bin/sh\n"
         << "{ pwd; for a in \"$@\"; do echo \"arg:$a\"; done; } > started.tmp\n"
         << "mv started.tmp started.txt\n";
  }
  fs::permissions(folder / "Vesterly", fs::perms::owner_all);

  // Starting from an unrelated folder makes the "pwd" line in the report meaningful: it can only
  // match if the launcher changed folder itself.
  ASSERT_EQ(chdir(other_dir.GetPath().value().c_str()), 0);
  // These two arguments must not reach the main program; the report expects "-desktop" alone.
  int code = test_support::RunProgram(
      {(folder / "Launcher").string(), "-x", "ignored"}, nullptr);
  EXPECT_EQ(code, 0);

  // The launcher may end before the script has written its report, so this polls for up to 200 x
  // 50 ms, or 10 seconds.
  for (int i = 0; i < 200 && !fs::exists(report); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadAll(report), folder.string() + "\narg:-desktop\n");
  // Leaves the temporary folder before it is deleted at the end of the test.
  ASSERT_EQ(chdir("/"), 0);
}

// What runs after pkexec's elevation starts the program whatever its folder
// is called: names with '=', spaces, quotes or a leading '-'.
TEST(LauncherProcessTest, ElevatedCommandStartsProgramInAnyFolder) {
  base::ScopedTempDir base_dir;
  ASSERT_TRUE(base_dir.CreateUniqueTempDir());
  // env reads leading arguments that contain '=' as variables to set, so a program path such as
  // ".../a=b/Vesterly" must come after /bin/sh.
  const char* names[] = {"a=b", "DISPLAY=x", "with space", "-dash", "quo\"te's"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const fs::path folder = fs::path(base_dir.GetPath().value()) / name;
    fs::create_directories(folder);
    const fs::path report = folder / "started.txt";
    {
      std::ofstream stub(folder / "Vesterly");
      stub << "#!/bin/sh\n"
           << "{ echo \"display:$DISPLAY\"; for a in \"$@\"; do echo \"arg:$a\"; done; }"
           << " > \"$(dirname \"$0\")/started.txt\"\n";
    }
    fs::permissions(folder / "Vesterly", fs::perms::owner_all);

    launcher::LaunchContext context;
    context.folder = folder.string();
    context.display = ":7";
    std::vector<std::string> argv = launcher::BuildLaunchCommand(context);
    ASSERT_FALSE(argv.empty());
    // The context's root flag was left at its default, and this confirms that the default takes
    // the pkexec route.
    ASSERT_EQ(argv[0], "pkexec");
    // What remains starts with /usr/bin/env and runs as the current user, with no password prompt.
    argv.erase(argv.begin());
    std::string out;
    // The shell replaces itself with the script through exec, so the script is done when the exit
    // code arrives and the report can be read without polling.
    EXPECT_EQ(test_support::RunProgram(argv, &out, test_support::StandardError::kToOutput), 0)
        << out;
    EXPECT_EQ(ReadAll(report), "display::7\narg:-desktop\n");
  }
}

// Without its main program beside it the launcher still ends with 0.
TEST(LauncherProcessTest, MissingMainProgramIsSilent) {
  base::ScopedTempDir program_dir;
  ASSERT_TRUE(program_dir.CreateUniqueTempDir());
  const fs::path launcher = fs::path(program_dir.GetPath().value()) / "Launcher";
  fs::copy_file(fs::path(TOLVANE_PROGRAM_DIR) / "Launcher", launcher);
  std::string out;
  EXPECT_EQ(test_support::RunProgram({launcher.string()}, &out), 0);
  EXPECT_EQ(out, "");
}

}  // namespace
