// Under sudo or pkexec the program runs as root; what it creates for the
// user (key file, scan cache, restored files) belongs to the user who ran it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/files/scoped_temp_dir.h"
#include "model/ContentCipher.h"
#include "model/FileRecoverUtilBase.h"
#include "tests/support/other_user.h"
#include "tests/support/scoped_environment.h"

namespace {

struct Owner {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  bool operator==(const Owner&) const = default;
};

// Failed comparisons print through this, for example "1000:1000 600"; std::oct stays set on a
// stream, so std::dec puts it back.
std::ostream& operator<<(std::ostream& out, const Owner& owner) {
  return out << owner.uid << ":" << owner.gid << " " << std::oct << owner.mode << std::dec;
}

Owner OwnerOf(const base::FilePath& path) {
  struct stat st;
  // lstat describes a symbolic link itself, not its target. A failed call yields mode 0, which
  // matches none of the modes expected below, so a missing file fails the comparison.
  if (lstat(path.value().c_str(), &st) != 0)
    return {0, 0, 0};
  // The mask drops the file type bits: 0100600 for a regular file becomes 0600.
  return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

class InvokingUserTest : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (geteuid() != 0)
      GTEST_SKIP() << "files are given to another user only by root";
    if (!test_support::FindOtherUser(&uid_, &gid_))
      GTEST_SKIP() << "no user other than root on this machine";
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    // Only the uid is set here, although the tests also expect the group to be gid_.
    setenv(GetParam(), std::to_string(uid_).c_str(), 1);
  }

  test_support::ScopedUnsetEnvironment environment_{{"SUDO_UID", "PKEXEC_UID"}};
  // Members are destroyed in reverse order, so temp_ goes before this manager runs the exit
  // callbacks registered during the test.
  base::ShadowingAtExitManager exitManager_;
  base::ScopedTempDir temp_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

TEST_P(InvokingUserTest, KeyFileIsTheUsersAndPrivate) {
  ContentCipher::Get()->LoadOrCreateKeyFile(temp_.GetPath());
  const base::FilePath key = ContentCipher::KeyFilePath(temp_.GetPath());
  EXPECT_EQ(OwnerOf(key), (Owner{uid_, gid_, 0600}));
  EXPECT_EQ(OwnerOf(key.DirName()), (Owner{uid_, gid_, 0700}));
}

TEST_P(InvokingUserTest, ScanCacheIsTheUsersAndPrivate) {
  // The temporary directory is new, so this subfolder does not exist until the code under test
  // creates it.
  const base::FilePath folder = temp_.GetPath().Append(std::string_view("Cache"));
  FileRecoverUtilBase cache;
  cache.SetFilePath(folder, u"rkdata1.dat");
  const std::vector<uint8_t> bytes(100, 7);
  ASSERT_NE(FileRecoverUtilBase::kInvalidIndex, cache.AppendBlob(bytes.data(), 100));
  EXPECT_EQ(OwnerOf(cache.GetFilePath()), (Owner{uid_, gid_, 0600}));
  EXPECT_EQ(OwnerOf(folder), (Owner{uid_, gid_, 0700}));
}

// Each test runs once per variable, four runs in all.
INSTANTIATE_TEST_SUITE_P(SudoAndPkexec, InvokingUserTest,
                         testing::Values("SUDO_UID", "PKEXEC_UID"));

}  // namespace
