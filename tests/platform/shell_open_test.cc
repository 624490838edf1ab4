/*
 * Runs the opener functions against a fake xdg-open script and checks what it receives and how its
 * end is reported. SetUp puts the script in a temporary directory at the head of PATH, next to a
 * FIFO into which the script writes its arguments. One test reads them back through ReadArgs, and
 * another overwrites the script with bodies that exit in different ways and waits for the
 * callback. PATH belongs to the whole process, so TearDown puts the old value back.
 */
#include "platform/shell_open.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "base/files/file_path.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "tests/support/scoped_environment.h"

namespace plat {
namespace {

// Puts a stand-in "xdg-open" first on PATH; it writes each argument on a
// line into a FIFO that the test reads (the read waits for the writer).
class ShellOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    // Run as ourselves whoever started the tests.
    environment_ = std::make_unique<test_support::ScopedUnsetEnvironment>(
        std::vector<std::string>{"PKEXEC_UID", "SUDO_UID"});
    fifo_ = dir_.GetPath().Append("args").value();
    ASSERT_EQ(0, mkfifo(fifo_.c_str(), 0600));
    // The quoted "$@" keeps an argument with spaces in one piece. The redirection covers the whole
    // loop, so the FIFO is opened once and the reader meets end of file after the last argument.
    std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                         fifo_ + "'\n";
    base::FilePath tool = dir_.GetPath().Append("xdg-open");
    ASSERT_TRUE(base::WriteFile(tool, script));
    // The execute bit has to survive the rewrite in TellsHowTheOpenerEnded, which calls no chmod
    // of its own.
    ASSERT_EQ(0, chmod(tool.value().c_str(), 0700));
    const char* old = getenv("PATH");
    old_path_ = old ? old : "";
    setenv("PATH", (dir_.GetPath().value() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }

  // Reads until read() returns 0, which happens once the script has closed its end.
  std::string ReadArgs() {
    int fd = open(fifo_.c_str(), O_RDONLY);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fd, buf, sizeof(buf))) > 0)
      out.append(buf, static_cast<size_t>(n));
    close(fd);
    return out;
  }

  std::unique_ptr<test_support::ScopedUnsetEnvironment> environment_;
  base::ScopedTempDir dir_;
  std::string fifo_;
  std::string old_path_;
};

TEST_F(ShellOpenTest, PassesThePathAsOneArgumentWithoutAShell) {
  const std::string path = "/tmp/a b; touch x $(id) `id`/\xE4\xB8\xAD.txt";
  // ShellOpen has to return while the opener is still blocked on the FIFO, because the reader
  // opens it only in the next line.
  ASSERT_TRUE(ShellOpen(base::FilePath(path)));
  EXPECT_EQ(path + "\n", ReadArgs());
}

TEST_F(ShellOpenTest, TellsHowTheOpenerEnded) {
  struct Case {
    const char* what;
    const char* body;
    OpenOutcome outcome;
  } cases[] = {
      {"opened", "exit 0", OpenOutcome::kOpened},
      {"nothing to open it with", "echo 'no method' >&2; exit 3", OpenOutcome::kNoHandler},
      {"file missing", "exit 2", OpenOutcome::kFailed},
      {"failed", "exit 4", OpenOutcome::kFailed},
      {"killed", "kill -9 $$", OpenOutcome::kFailed},
  };
  const base::FilePath tool = dir_.GetPath().Append("xdg-open");
  for (const Case& c : cases) {
    ASSERT_TRUE(base::WriteFile(tool, std::string("#!/bin/sh\n") + c.body + "\n"));
    // The callback shares ownership of the promise, so a late call still finds it alive after a
    // timeout has ended the test.
    auto told = std::make_shared<std::promise<OpenOutcome>>();
    std::future<OpenOutcome> result = told->get_future();
    ASSERT_TRUE(ShellOpenAddress("https://example.invalid/", [told](OpenOutcome outcome) {
      told->set_value(outcome);
    })) << c.what;
    // A callback that is not called fails the case after 60 seconds; get() alone would block for
    // good.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready) << c.what;
    EXPECT_EQ(result.get(), c.outcome) << c.what;
  }
}

// These failures show in the return value of the call itself, without a callback.
TEST_F(ShellOpenTest, RefusesWhatCannotStart) {
  EXPECT_FALSE(ShellOpen(base::FilePath()));
  EXPECT_FALSE(ShellOpenAddress(""));
  EXPECT_FALSE(LaunchDetached({}));
  EXPECT_FALSE(LaunchDetached({"tolvane-no-such-program-here"}));
}

}  // namespace
}  // namespace plat
