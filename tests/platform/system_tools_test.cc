/*
 * Checks which program stands in for a Windows management console, and what is reported once it
 * has been started. The fixture points PATH at a temporary folder, and the tests fill it with
 * shell scripts named like real tools. One test compares the path found with the script that
 * really ran; the other makes a script end in different ways and waits for the outcome callback.
 */
#include "platform/system_tools.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/files/file_path.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "tests/support/scoped_environment.h"

namespace plat {
namespace {

// PATH holds only a folder of stand-in programs; each writes its own name
// into "started" when it runs.
class SystemToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // sudo and pkexec set the two UID variables, so clearing them keeps results the same however
    // the tests are launched.
    environment_ = std::make_unique<test_support::ScopedUnsetEnvironment>(
        std::vector<std::string>{"PATH", "PKEXEC_UID", "SUDO_UID"});
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    bin_ = dir_.GetPath().Append(std::string_view("bin"));
    ASSERT_TRUE(base::CreateDirectory(bin_));
    // The absent folder comes first, so a lookup has to go past it to reach bin_.
    setenv("PATH", ("/nonexistent:" + bin_.value()).c_str(), 1);
  }

  void Install(const std::string& name) {
    const std::string started = dir_.GetPath().Append(std::string_view("started")).value();
    base::FilePath tool = bin_.Append(std::string_view(name));
    // The name goes to a temporary file that is then renamed, so Started() can't see "started"
    // before its text is complete. mv needs its full path because PATH holds no system folders.
    ASSERT_TRUE(base::WriteFile(tool, "#!/bin/sh\necho " + name + " > '" + started + ".tmp'\n" +
                                          "/bin/mv '" + started + ".tmp' '" + started + "'\n"));
    ASSERT_EQ(0, chmod(tool.value().c_str(), 0755));
  }

  std::string Started() {
    base::FilePath path = dir_.GetPath().Append(std::string_view("started"));
    // Waits up to 400 * 25 ms = 10 s, as the tool runs in its own process. After a timeout the
    // text stays empty and the caller's comparison fails.
    for (int i = 0; i < 400 && !base::PathExists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::string text;
    base::ReadFileToString(path, &text);
    // Removed so that the next case waits for its own tool.
    base::DeleteFile(path);
    return text;
  }

  std::unique_ptr<test_support::ScopedUnsetEnvironment> environment_;
  base::ScopedTempDir dir_;
  base::FilePath bin_;
};

TEST_F(SystemToolsTest, StartsTheFirstInstalledToolOfEachConsole) {
  struct Case {
    const char* installed;  // installed before this case, cumulative
    const char* console;
    const char* expected;  // empty: none found
  } cases[] = {
      {"", "diskmgmt.msc", ""},
      {"", "compmgmt.msc", ""},
      {"partitionmanager", "diskmgmt.msc", "partitionmanager"},
      {"gnome-disks", "diskmgmt.msc", "gnome-disks"},  // preferred
      {"plasma-systemmonitor", "compmgmt.msc", "plasma-systemmonitor"},
      {"ksysguard", "compmgmt.msc", "ksysguard"},
      {"gnome-system-monitor", "compmgmt.msc", "gnome-system-monitor"},
      {"", "devmgmt.msc", ""},  // no stand-in for other consoles
      {"", "DISKMGMT.MSC ", ""},
  };
  // Order matters, since installed tools stay: gnome-disks must win while partitionmanager is
  // still there. The last case finds nothing although both are installed, because of its capitals
  // and trailing space.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.console) + " after installing '" + c.installed + "'");
    if (*c.installed) Install(c.installed);
    const std::string expected = c.expected;
    EXPECT_EQ(FindSystemTool(c.console),
              expected.empty() ? "" : bin_.Append(std::string_view(expected)).value());
    EXPECT_EQ(OpenSystemTool(c.console), !expected.empty());
    // Started() is skipped when no tool is expected, as it would wait out its full time.
    if (!expected.empty()) {
      EXPECT_EQ(Started(), expected + "\n");
    }
  }
}

TEST_F(SystemToolsTest, AToolThatFailsAtOnceIsToldAndOneThatEndsWellIsNot) {
  struct Case {
    const char* body;
    OpenOutcome outcome;
  } cases[] = {
      {"exit 0", OpenOutcome::kOpened},
      {"echo 'cannot open display' >&2; exit 1", OpenOutcome::kFailed},
      {"kill -9 $$", OpenOutcome::kFailed},
  };
  const base::FilePath tool = bin_.Append(std::string_view("gnome-disks"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ASSERT_TRUE(base::WriteFile(tool, std::string("#!/bin/sh\n") + c.body + "\n"));
    ASSERT_EQ(0, chmod(tool.value().c_str(), 0755));
    // Shared with the callback, so the promise outlives this loop pass if a failed assertion
    // leaves the test early.
    auto told = std::make_shared<std::promise<OpenOutcome>>();
    std::future<OpenOutcome> result = told->get_future();
    // True even for the scripts that fail: it tells only of the start, and the callback brings the
    // outcome.
    ASSERT_TRUE(OpenSystemTool("diskmgmt.msc",
                               [told](OpenOutcome outcome) { told->set_value(outcome); }));
    ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(result.get(), c.outcome);
  }
}

}  // namespace
}  // namespace plat
