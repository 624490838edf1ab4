/*
 * Checks where the per-user folders lie, which user they belong to, and how missing ones are
 * created. The fixture unsets the variables that steer the answer and points HOME at a fresh
 * temporary directory, so a test sets just what it needs. Tables of cases then vary the XDG
 * variables, the content of user-dirs.dirs, or the user ids left by an elevation tool. The
 * environment is shared by the whole process, so the loops clear what an earlier row has set. The
 * last test asks for the same folders through base::PathService.
 */
#include "platform/special_folders.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/files/scoped_temp_dir.h"

#include "base/path_service.h"
#include "tests/support/scoped_environment.h"

namespace {

// A variable that a test changes with Set belongs in this list, since Set writes straight to the
// process environment and keeps no old value.
const std::vector<std::string> kVariables = {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                             "XDG_CONFIG_HOME", "PKEXEC_UID", "SUDO_UID"};

// Sets the environment for one test and puts the old one back afterwards.
class SpecialFoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    environment_ = std::make_unique<test_support::ScopedUnsetEnvironment>(kVariables);
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    dir_ = temp_.GetPath().value();
    // HOME is set after the guard has unset it; in the other order the guard would remove the new
    // value.
    setenv("HOME", dir_.c_str(), 1);
  }
  // Members are destroyed in reverse order, which would delete temp_ first. Resetting the guard
  // here ends the changed environment while the directory still exists.
  void TearDown() override { environment_.reset(); }
  void Set(const char* name, const std::string& value) {
    setenv(name, value.c_str(), 1);
  }
  std::unique_ptr<test_support::ScopedUnsetEnvironment> environment_;
  base::ScopedTempDir temp_;
  std::string dir_;
};

// An absolute value wins and loses its trailing slash, so "/srv/data/" gives "/srv/data". A
// relative value is ignored in favour of the default below the home folder. The last row sets the
// data variable and asks for the state folder, which must not be affected.
TEST_F(SpecialFoldersTest, XdgFoldersFollowTheEnvironment) {
  struct Case {
    plat::SpecialFolder folder;
    const char* variable;
    const char* value;     // null: unset
    const char* expected;  // relative to the home folder when it does not start with '/'
  } cases[] = {
      {plat::SpecialFolder::kRoamingAppData, "XDG_DATA_HOME", nullptr, ".local/share"},
      {plat::SpecialFolder::kRoamingAppData, "XDG_DATA_HOME", "/srv/data/", "/srv/data"},
      {plat::SpecialFolder::kRoamingAppData, "XDG_DATA_HOME", "relative", ".local/share"},
      {plat::SpecialFolder::kLocalAppData, "XDG_STATE_HOME", nullptr, ".local/state"},
      {plat::SpecialFolder::kLocalAppData, "XDG_STATE_HOME", "/srv/state", "/srv/state"},
      {plat::SpecialFolder::kLocalAppData, "XDG_DATA_HOME", "/srv/data", ".local/state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Without this the "/srv/state" of the fifth row would still be set in the sixth, which
    // expects ".local/state".
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_STATE_HOME");
    if (c.value) Set(c.variable, c.value);
    std::string expected =
        c.expected[0] == '/' ? c.expected : dir_ + "/" + c.expected;
    EXPECT_EQ(plat::GetSpecialFolder(c.folder).value(), expected);
  }
}

// The desktop entry counts when its value is quoted and is either absolute or starts with
// "$HOME/". "$HOMEdesk" has no slash after the variable name, so it falls back to "Desktop" like
// the unquoted and the relative value. Non-ASCII names come through byte for byte.
TEST_F(SpecialFoldersTest, DesktopFromUserDirs) {
  struct Case {
    const char* dirs;  // content of user-dirs.dirs, null: no file
    const char* expected;
  } cases[] = {
      {nullptr, "Desktop"},
      {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
       "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
       "Schreibtisch"},
      {"XDG_DESKTOP_DIR=\"/data/desk/\"\n", "/data/desk"},
      {"XDG_DESKTOP_DIR=\"$HOME/\xE6\xA1\x8C\xE9\x9D\xA2\"\n", "\xE6\xA1\x8C\xE9\x9D\xA2"},
      {"XDG_DESKTOP_DIR=desk-without-quotes\n", "Desktop"},
      {"XDG_DESKTOP_DIR=\"relative/desk\"\n", "Desktop"},
      {"XDG_DESKTOP_DIR=\"$HOMEdesk\"\n", "Desktop"},
  };
  std::string config = dir_ + "/conf";
  ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
  Set("XDG_CONFIG_HOME", config);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::string file = config + "/user-dirs.dirs";
    // Removes the file of the previous row, so a null row meets no file wherever it stands in the
    // table.
    unlink(file.c_str());
    // The temporary stream is closed at the end of the statement, so the content is written out
    // before the lookup reads it.
    if (c.dirs) std::ofstream(file) << c.dirs;
    std::string expected =
        c.expected[0] == '/' ? c.expected : dir_ + "/" + c.expected;
    EXPECT_EQ(plat::GetSpecialFolder(plat::SpecialFolder::kDesktop).value(), expected);
  }
}

// Root acting for the user named by PKEXEC_UID or SUDO_UID uses that user's
// home; anything else keeps our own.
TEST_F(SpecialFoldersTest, InvokingUserUnderElevation) {
  struct passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root and the account nobody";
  const std::string other = std::to_string(nobody->pw_uid);
  const std::string other_home = nobody->pw_dir;
  // The fourth row shows that a "0" in SUDO_UID does not cancel a valid PKEXEC_UID. Root's own id
  // is not another user, so "0" alone leaves elevated false. "12abc" is rejected as a whole and
  // not read as 12.
  struct Case {
    const char* pkexec_uid;
    const char* sudo_uid;
    bool elevated;
  } cases[] = {
      {nullptr, nullptr, false},
      {other.c_str(), nullptr, true},
      {nullptr, other.c_str(), true},
      {other.c_str(), "0", true},
      {"0", nullptr, false},
      {"12abc", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.pkexec_uid ? c.pkexec_uid : "-") << " "
                                    << (c.sudo_uid ? c.sudo_uid : "-"));
    // If PKEXEC_UID stayed from the second row, the third would no longer test SUDO_UID alone.
    unsetenv("PKEXEC_UID");
    unsetenv("SUDO_UID");
    if (c.pkexec_uid) Set("PKEXEC_UID", c.pkexec_uid);
    if (c.sudo_uid) Set("SUDO_UID", c.sudo_uid);
    plat::InvokingUser user = plat::GetInvokingUser();
    EXPECT_EQ(user.elevated, c.elevated);
    EXPECT_EQ(user.uid, c.elevated ? nobody->pw_uid : getuid());
    EXPECT_EQ(user.home.value(), c.elevated ? other_home : dir_);
    // HOME still names dir_ in the elevated rows, so this also proves that the home from the
    // account database goes before the variable.
    EXPECT_EQ(plat::GetSpecialFolder(plat::SpecialFolder::kRoamingAppData).value(),
              (c.elevated ? other_home : dir_) + "/.local/share");
  }
}

TEST_F(SpecialFoldersTest, CreatedFoldersArePrivateAndGivenToTheUser) {
  std::string existing = dir_ + "/existing";
  ASSERT_EQ(mkdir(existing.c_str(), 0755), 0);
  struct passwd* nobody = getpwnam("nobody");
  bool as_root = geteuid() == 0 && nobody;
  // Under root the new folders must change hands, so a second account makes that visible. Without
  // root they simply belong to the effective user.
  if (as_root) Set("SUDO_UID", std::to_string(nobody->pw_uid));
  uid_t owner = as_root ? nobody->pw_uid : geteuid();

  base::FilePath target(existing + "/KZTRecovery/Cache");
  // Two levels are missing here, and the table below checks both, so the mode and owner must be
  // applied to the intermediate folder as well as to the last one.
  ASSERT_TRUE(plat::CreatePrivateFolder(target));
  ASSERT_TRUE(plat::CreatePrivateFolder(target));  // already there
  struct Case {
    std::string path;
    mode_t mode;
    uid_t uid;
  } cases[] = {
      {existing, 0755, geteuid()},  // not created here: left alone
      {existing + "/KZTRecovery", 0700, owner},
      {existing + "/KZTRecovery/Cache", 0700, owner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    struct stat st;
    ASSERT_EQ(stat(c.path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, c.mode);
    EXPECT_EQ(st.st_uid, c.uid);
  }
  // A file in the way is not a folder.
  std::ofstream(dir_ + "/file") << "x";
  EXPECT_FALSE(plat::CreatePrivateFolder(base::FilePath(dir_ + "/file/sub")));
}

TEST_F(SpecialFoldersTest, PathServiceKnowsTheFolders) {
  Set("XDG_DATA_HOME", dir_ + "/data");
  Set("XDG_STATE_HOME", dir_ + "/state");
  // Registering twice checks that a repeated call is accepted and the lookups still work.
  plat::RegisterSpecialFolderProvider();
  plat::RegisterSpecialFolderProvider();
  struct Case {
    int key;
    plat::SpecialFolder folder;
  } cases[] = {
      {plat::DIR_ROAMING_APP_DATA, plat::SpecialFolder::kRoamingAppData},
      {plat::DIR_LOCAL_APP_DATA, plat::SpecialFolder::kLocalAppData},
      {plat::DIR_USER_DESKTOP, plat::SpecialFolder::kDesktop},
      {plat::DIR_COMMON_DESKTOP, plat::SpecialFolder::kCommonDesktop},
  };
  for (const Case& c : cases) {
    base::FilePath path;
    ASSERT_TRUE(base::PathService::Get(c.key, &path)) << c.key;
    EXPECT_EQ(path, plat::GetSpecialFolder(c.folder));
  }
  // The loop compares two routes that could be wrong in the same way; this compares one of them
  // with a literal path.
  base::FilePath path;
  ASSERT_TRUE(base::PathService::Get(plat::DIR_ROAMING_APP_DATA, &path));
  EXPECT_EQ(path.value(), dir_ + "/data");
}

}  // namespace
