/*
 * Looks up well-known paths by integer key, first the built-in ones, then with overrides and a
 * registered provider. The expected values for the executable and the current directory are
 * obtained independently, not from the service. Overrides last for a scope and nest, so leaving
 * the inner scope brings back the outer value.
 */
#include "base/path_service.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "base/files/file_util.h"

namespace base {
namespace {

TEST(PathServiceTest, BaseKeys) {
  char buf[4096];
  // The link text comes without a terminating zero, hence the length n in the line that builds the
  // path.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  ASSERT_GT(n, 0);
  FilePath exe(std::string(buf, n));
  FilePath cwd;
  ASSERT_TRUE(GetCurrentDirectory(&cwd));
  FilePath path;
  ASSERT_TRUE(PathService::Get(FILE_EXE, &path));
  EXPECT_EQ(path, exe);
  ASSERT_TRUE(PathService::Get(DIR_EXE, &path));
  EXPECT_EQ(path, exe.DirName());
  ASSERT_TRUE(PathService::Get(DIR_CURRENT, &path));
  EXPECT_EQ(path, cwd);
  ASSERT_TRUE(PathService::Get(DIR_TEMP, &path));
  EXPECT_TRUE(DirectoryExists(path));
  ASSERT_TRUE(PathService::Get(DIR_HOME, &path));
  EXPECT_FALSE(path.empty());
  // A marker value, to show that a failed lookup leaves the caller's path unchanged.
  path = FilePath("/untouched");
  EXPECT_FALSE(PathService::Get(PATH_END + 12345, &path));
  EXPECT_EQ(path.value(), "/untouched");
}

TEST(PathServiceTest, OverrideWinsAndIsUndone) {
  FilePath original;
  ASSERT_TRUE(PathService::Get(DIR_EXE, &original));
  {
    ScopedPathOverride override_exe(DIR_EXE, FilePath("/opt/Tolvane"));
    FilePath path;
    ASSERT_TRUE(PathService::Get(DIR_EXE, &path));
    EXPECT_EQ(path.value(), "/opt/Tolvane");
    {
      // A nested override gives back the one before it.
      ScopedPathOverride inner(DIR_EXE, FilePath("/opt/Inner"));
      ASSERT_TRUE(PathService::Get(DIR_EXE, &path));
      EXPECT_EQ(path.value(), "/opt/Inner");
    }
    ASSERT_TRUE(PathService::Get(DIR_EXE, &path));
    EXPECT_EQ(path.value(), "/opt/Tolvane");
  }
  FilePath path;
  ASSERT_TRUE(PathService::Get(DIR_EXE, &path));
  EXPECT_EQ(path, original);
}

// The first and last names only bound the range given to RegisterProvider; the keys between them
// are 9001 and 9002.
enum TestKeys { TEST_START = 9000, TEST_FOLDER, TEST_FAILING, TEST_END };

bool TestProvider(int key, FilePath* result) {
  if (key != TEST_FOLDER)
    return false;
  *result = FilePath("/provided");
  return true;
}

TEST(PathServiceTest, RegisteredProviderAnswersItsRange) {
  PathService::RegisterProvider(&TestProvider, TEST_START, TEST_END);
  FilePath path;
  ASSERT_TRUE(PathService::Get(TEST_FOLDER, &path));
  EXPECT_EQ(path.value(), "/provided");
  // The key lies in the registered range, but the provider returns false for it, and Get passes
  // that failure on.
  EXPECT_FALSE(PathService::Get(TEST_FAILING, &path));
  // Base keys still come from base.
  ASSERT_TRUE(PathService::Get(DIR_TEMP, &path));
  EXPECT_NE(path.value(), "/provided");
}

}  // namespace
}  // namespace base
