/*
 * Checks how a program is planned, found and started for the user behind an elevated process. The
 * first two tests run PlanUserLaunch and FindProgram over tables of inputs and use temporary
 * folders only. The process tests start a real shell script that writes down what it sees, and
 * read its report back through WaitForFile, since the script may still be running when the launch
 * call returns. They change variables, descriptors and groups of the test process itself, so the
 * order of setting up, launching and restoring matters.
 */
#include "platform/user_launch.h"

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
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

using Strings = std::vector<std::string>;

base::FilePath In(const base::ScopedTempDir& dir, const std::string& name) {
  return dir.GetPath().Append(std::string_view(name));
}

// chmod is not subject to the umask, so other accounts can read and run the script too. The root
// test needs that, as its child runs as uid 65534.
void WriteScript(const base::FilePath& path, const std::string& body) {
  ASSERT_TRUE(base::WriteFile(path, "#!/bin/sh\n" + body));
  ASSERT_EQ(0, chmod(path.value().c_str(), 0755));
}

TEST(UserLaunchTest, PlansTheEnvironmentOfTheInvokingUser) {
  base::ScopedTempDir runtime;
  ASSERT_TRUE(runtime.CreateUniqueTempDir());
  const std::string root = runtime.GetPath().value();
  // The three states of a runtime folder: 1000 has a bus entry, 1001 exists without one, and 1002,
  // carl's, is not there at all. An empty regular file is enough to stand for the bus.
  ASSERT_TRUE(base::CreateDirectory(In(runtime, "1000")));
  ASSERT_TRUE(base::WriteFile(In(runtime, "1000/bus"), ""));
  ASSERT_TRUE(base::CreateDirectory(In(runtime, "1001")));

  // For ann, PATH, DISPLAY, XAUTHORITY and LC_ALL are kept. HOME, USER, LOGNAME and the two
  // session variables get new values. The rest must vanish, including LD_PRELOAD and BROKEN, which
  // has no equals sign.
  const Strings root_environment = {
      "PATH=/usr/sbin:/usr/bin", "HOME=/root", "USER=root", "LOGNAME=root", "DISPLAY=:1",
      "XAUTHORITY=/home/ann/.Xauthority", "PKEXEC_UID=1000", "SUDO_UID=1000", "SUDO_USER=ann",
      "LC_ALL=zh_CN.UTF-8", "LD_PRELOAD=/tmp/x.so", "XDG_RUNTIME_DIR=/run/user/0",
      "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/0/bus", "SHELL=/bin/bash", "BROKEN"};
  // The space and the shell syntax must come through the plan as one unchanged argument.
  const Strings argv = {"xdg-open", "/tmp/a b; $(id)"};

  InvokingUser ann;
  ann.uid = 1000;
  ann.gid = 100;
  ann.name = "ann";
  ann.home = base::FilePath("/home/ann");
  ann.elevated = true;
  InvokingUser bob = ann;
  bob.uid = 1001;
  bob.name = "bob";
  bob.home = base::FilePath("/home/bob");
  InvokingUser carl = ann;
  carl.uid = 1002;
  carl.name = "carl";
  carl.home = base::FilePath("/home/carl");
  InvokingUser self;
  self.uid = 1000;
  self.home = base::FilePath("/home/ann");

  struct Case {
    const char* name;
    InvokingUser user;
    Strings environment;
    bool drop;
    // Compared as a vector, so the order counts: kept variables first in their old order, then a
    // default PATH if there was none, then the values of the user.
    Strings expected;
  } cases[] = {
      {"not elevated: everything as it is", self, root_environment, false, root_environment},
      {"elevated with a session bus", ann, root_environment, true,
       {"PATH=/usr/sbin:/usr/bin", "DISPLAY=:1", "XAUTHORITY=/home/ann/.Xauthority",
        "LC_ALL=zh_CN.UTF-8", "HOME=/home/ann", "USER=ann", "LOGNAME=ann",
        "XDG_RUNTIME_DIR=" + root + "/1000",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + root + "/1000/bus"}},
      {"runtime folder without a bus, no PATH", bob, {"DISPLAY=:0", "LANG=C"}, true,
       {"DISPLAY=:0", "LANG=C", "PATH=/usr/local/bin:/usr/bin:/bin", "HOME=/home/bob", "USER=bob",
        "LOGNAME=bob", "XDG_RUNTIME_DIR=" + root + "/1001"}},
      {"no runtime folder", carl, {"PATH=/bin"}, true,
       {"PATH=/bin", "HOME=/home/carl", "USER=carl", "LOGNAME=carl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchPlan plan = PlanUserLaunch(argv, c.user, c.environment, root);
    EXPECT_EQ(plan.argv, argv);
    EXPECT_EQ(plan.environment, c.expected);
    EXPECT_EQ(plan.drop_rights, c.drop);
    // Without a change of account the test leaves the identity fields of the plan open.
    if (c.drop) {
      EXPECT_EQ(plan.uid, c.user.uid);
      EXPECT_EQ(plan.gid, c.user.gid);
      EXPECT_EQ(plan.user_name, c.user.name);
      EXPECT_EQ(plan.home, c.user.home.value());
    }
  }
}

TEST(UserLaunchTest, FindsProgramsOnlyInAbsolutePathFolders) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const std::string top = dir.GetPath().value();
  for (const char* folder : {"a", "b", "a/tool.d"}) ASSERT_TRUE(base::CreateDirectory(In(dir, folder)));
  WriteScript(In(dir, "b/tool"), "exit 0\n");
  ASSERT_TRUE(base::WriteFile(In(dir, "a/plain"), "data"));  // not executable
  WriteScript(In(dir, "b/plain"), "exit 0\n");
  WriteScript(In(dir, "here"), "exit 0\n");
  base::FilePath before;
  ASSERT_TRUE(base::GetCurrentDirectory(&before));
  // The working folder belongs to the whole process, hence the way back at the end of the test.
  // From here the script "here" could be reached through an empty or "." entry of PATH.
  ASSERT_TRUE(base::SetCurrentDirectory(dir.GetPath()));

  // Folder a comes before b, so "plain" shows that a file without the execute bit does not end the
  // search: the result is b/plain. In the case of "here", PATH splits into two empty entries, "."
  // and top/a, and only the last is absolute. A name given as a full path is found without being
  // in PATH, but still has to be executable.
  const Strings path = {"PATH=" + top + "/a:" + top + "/b"};
  struct Case {
    std::string name;
    Strings environment;
    std::string expected;
  } cases[] = {
      {"tool", path, top + "/b/tool"},
      {"tool.d", path, ""},  // a folder
      {"plain", path, top + "/b/plain"},
      {"missing", path, ""},
      {"here", {"PATH=::.:" + top + "/a"}, ""},  // the current folder is never searched
      {top + "/here", path, top + "/here"},
      {top + "/a/plain", path, ""},
      {"", path, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindProgram(c.name, c.environment), c.expected);
  }
  ASSERT_TRUE(base::SetCurrentDirectory(before));
}

// Waits for the report a stand-in program writes; empty when none came.
std::string WaitForFile(const base::FilePath& path) {
  // Waits at most 400 times 25 ms, about ten seconds. Looking for the name alone is enough,
  // because the script writes to a .tmp file and renames it last, so the report appears complete.
  for (int i = 0; i < 400 && !base::PathExists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  std::string text;
  base::ReadFileToString(path, &text);
  return text;
}

// Gives each process test a folder with the reporter script. The variables that the tests set with
// setenv are all among those handed to environment_, and the tests do not unset them themselves.
class UserLaunchProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before anything that can fail. A PKEXEC_UID or SUDO_UID inherited from the shell that
    // runs the tests could otherwise decide whom the launch acts for.
    environment_ = std::make_unique<test_support::ScopedUnsetEnvironment>(
        Strings{"PKEXEC_UID", "SUDO_UID", "DISPLAY", "XAUTHORITY"});
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    // Open to the unprivileged account the child runs as.
    ASSERT_EQ(0, chmod(dir_.GetPath().value().c_str(), 0777));
    report_ = In(dir_, "report.txt");
    // Reports who it runs as, its arguments and environment, and whether
    // descriptor 200 of the parent reached it.
    WriteScript(In(dir_, "reporter"),
                "{ id -u; id -g; id -G; for a in \"$@\"; do echo \"arg:$a\"; done;"
                " [ -e /proc/$$/fd/200 ] && echo leaked; env | sort; } > '" +
                    report_.value() + ".tmp'\nmv '" + report_.value() + ".tmp' '" +
                    report_.value() + "'\n");
  }

  std::unique_ptr<test_support::ScopedUnsetEnvironment> environment_;
  base::ScopedTempDir dir_;
  base::FilePath report_;
};

TEST_F(UserLaunchProcessTest, RootStartsTheProgramAsTheInvokingUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act for another account";
  // The checks below expect this uid to be "nobody" with the home /nonexistent, so the test relies
  // on the account entry of the machine.
  setenv("SUDO_UID", "65534", 1);
  setenv("DISPLAY", ":42", 1);
  setenv("XAUTHORITY", "/home/x/.Xauthority", 1);
  int fd = open("/dev/null", O_RDONLY);  // inherited unless closed
  ASSERT_GE(fd, 0);
  // dup2 leaves close-on-exec off for the new descriptor, so 200 would survive into the script
  // unless the launch closes it. The script would then print "leaked".
  ASSERT_EQ(200, dup2(fd, 200));
  close(fd);

  // Supplementary groups of root that must not reach the child.
  std::vector<gid_t> groups(static_cast<size_t>(getgroups(0, nullptr)));
  // The call with size 0 only gave the count; this one fetches the groups, to be put back after
  // the launch.
  ASSERT_EQ(static_cast<int>(groups.size()), getgroups(static_cast<int>(groups.size()), groups.data()));
  const gid_t root_groups[] = {0, 4321};
  ASSERT_EQ(0, setgroups(2, root_groups));

  const std::string odd = "a b; $(touch x) `id`";
  bool started = LaunchAsInvokingUser({In(dir_, "reporter").value(), odd});
  // The descriptor and the groups are restored before the result is asserted, since a failed
  // ASSERT leaves the test at once and would skip the clean-up.
  close(200);
  ASSERT_EQ(0, setgroups(groups.size(), groups.data()));
  ASSERT_TRUE(started);
  std::string text = WaitForFile(report_);
  ASSERT_FALSE(text.empty());
  // rfind from position 0 can match only at the start, so this tests a prefix. The three numbers
  // come from id -u, id -g and id -G; a lone 65534 in the third shows that groups 0 and 4321
  // stayed behind.
  EXPECT_EQ(text.rfind("65534\n65534\n65534\narg:" + odd + "\n", 0), 0u) << text;
  for (const char* line : {"HOME=/nonexistent\n", "USER=nobody\n", "LOGNAME=nobody\n",
                           "DISPLAY=:42\n", "XAUTHORITY=/home/x/.Xauthority\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " missing in\n" << text;
  for (const char* gone : {"leaked", "SUDO_UID", "HOME=/root"})
    EXPECT_EQ(text.find(gone), std::string::npos) << gone << " found in\n" << text;
  EXPECT_FALSE(base::PathExists(In(dir_, "x")));
}

TEST_F(UserLaunchProcessTest, NotElevatedStartsAsOurselvesWithOurEnvironment) {
  setenv("DISPLAY", ":43", 1);
  ASSERT_TRUE(LaunchAsInvokingUser({In(dir_, "reporter").value()}));
  std::string text = WaitForFile(report_);
  // id -u prints the effective uid, so the comparison uses geteuid.
  const std::string uid = std::to_string(geteuid());
  EXPECT_EQ(text.rfind(uid + "\n", 0), 0u) << text;
  EXPECT_NE(text.find("DISPLAY=:43\n"), std::string::npos) << text;
}

TEST_F(UserLaunchProcessTest, AFailureToSwitchAccountStartsNothing) {
  // The plan is filled in by hand, to give StartDetached ids that a real lookup would not supply.
  LaunchPlan plan;
  plan.argv = {In(dir_, "reporter").value()};
  plan.environment = CurrentEnvironment();
  plan.drop_rights = true;
  plan.uid = static_cast<uid_t>(-1);  // no account can be switched to
  plan.gid = static_cast<gid_t>(-1);
  EXPECT_FALSE(StartDetached(plan));
  plan.uid = 0;  // never "drops" to root
  plan.gid = 0;
  EXPECT_FALSE(StartDetached(plan));
  EXPECT_FALSE(base::PathExists(report_));  // the child ended before the answer

  // With no account to switch to, the next two failures can only come from argv: first a program
  // that does not exist, then an empty list.
  plan.drop_rights = false;
  plan.argv = {In(dir_, "no-such-program").value()};
  EXPECT_FALSE(StartDetached(plan));
  plan.argv.clear();
  EXPECT_FALSE(StartDetached(plan));
}

}  // namespace
}  // namespace plat
