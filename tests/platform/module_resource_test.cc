/*
 * Checks how Windows-style module names become paths of shared libraries, and how loading and
 * resource lookup behave when there is nothing to find.
 */
#include "platform/module_resource.h"

#include <gtest/gtest.h>

#include "base/path_service.h"

namespace plat {
namespace {

TEST(ModuleResourceTest, ModuleNamesLeadToLibrariesInTheProgramFolder) {
  // Replaces the program folder until the end of the test. The folder need not exist, because
  // ModulePath only builds a name.
  base::ScopedPathOverride program(base::DIR_EXE, base::FilePath("/opt/Tolvane"));
  const struct {
    const char16_t* name;
    const char* path;
  } kCases[] = {
      {u"Resource.dll", "/opt/Tolvane/libResource.so"},
      {u"Resource.DLL", "/opt/Tolvane/libResource.so"},
      {u"Resource", "/opt/Tolvane/libResource.so"},
      {u"Wendmoor.dll", "/opt/Tolvane/libWendmoor.so"},
      {u"/usr/lib/libz.so.1", "/usr/lib/libz.so.1"},
      {u"", ""},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(c.path, ModulePath(c.name).value()) << c.path;
  // A null name gives an empty path, just as the empty name in the table does.
  EXPECT_TRUE(ModulePath(nullptr).empty());
  EXPECT_EQ(nullptr, LoadModule(u"Resource.dll"));  // nothing in /opt/Tolvane
}

TEST(ModuleResourceTest, LibrariesWithoutAResourceTableHaveNoResources) {
  // zlib is there wherever the skin archive can be packed.
  base::ScopedNativeLibrary library(LoadModule(u"/lib/x86_64-linux-gnu/libz.so.1"));
  // Without a loaded library the first lookup below would fail for the wrong reason.
  ASSERT_TRUE(library.is_valid());
  ModuleResourceBytes bytes;
  EXPECT_FALSE(FindModuleResource(library.get(), u"IDB_LISTITEMS", u"PNG", &bytes));
  // A null library is answered with false as well, and data is null after both lookups.
  EXPECT_FALSE(FindModuleResource(nullptr, u"IDB_LISTITEMS", u"PNG", &bytes));
  EXPECT_EQ(nullptr, bytes.data);
}

}  // namespace
}  // namespace plat
