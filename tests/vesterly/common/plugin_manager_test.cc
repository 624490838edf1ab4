#include "common/PluginManager.h"

#include <string>

#include <gtest/gtest.h>

#include "base/at_exit.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "base/strings/utf_string_conversions.h"
#include "common/PluginEntryPoints.h"
#include "common/PluginFactory.h"
#include "common/PluginProtocol.h"

namespace {

using rf::plugin::CallOpenViewDialog;
using rf::plugin::PluginManager;
using rf::plugin::PluginProtocol;
using rf::plugin::QueryPluginVersion;

// Test plug-ins: OpenViewDialog returns base + a + 10 b + 100 c.
base::string16 TestPlugin(int base) {
  return base::UTF8ToUTF16(TEST_PLUGIN_DIR "/libtest_plugin_" + std::to_string(base) + ".so");
}
const base::string16 kFirst = TestPlugin(1000);        // "version 1000"
const base::string16 kSecond = TestPlugin(2000);       // "version 2000"
const base::string16 kNoVersion = TestPlugin(3000);    // no GetPluginVersion
const base::string16 kLongVersion = TestPlugin(4000);  // fills the whole buffer
const base::string16 kMissing = u"/nonexistent/libNoSuchPlugin.so";

class PluginTest : public testing::Test {
 protected:
  // Slots left by an earlier test point into libraries that stay loaded.
  void SetUp() override { rf::plugin::SetPluginEntryPoints(nullptr, nullptr, nullptr); }
  base::ShadowingAtExitManager at_exit_;
};

TEST_F(PluginTest, CallsGoToTheLastLoadedPlugin) {
  PluginManager* manager = PluginManager::GetInstance();
  EXPECT_EQ(CallOpenViewDialog(1, 2, 3), -1);
  EXPECT_EQ(QueryPluginVersion(), "");
  struct Step {
    const base::string16* path;
    int32_t result;  // of CallOpenViewDialog(1, 2, 3) after loading
    const char* version;
  } steps[] = {
      {&kFirst, 1321, "version 1000"},
      {&kSecond, 2321, "version 2000"},
      {&kNoVersion, 3321, ""},  // no GetPluginVersion export
      {&kLongVersion, 4321, nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.result);
    PluginProtocol* plugin = manager->GetPlugin(*step.path);
    ASSERT_NE(plugin, nullptr);
    EXPECT_NE(plugin->module(), nullptr);
    EXPECT_EQ(plugin->path(), *step.path);
    EXPECT_EQ(manager->GetPlugin(*step.path), plugin);  // loaded once
    EXPECT_EQ(CallOpenViewDialog(1, 2, 3), step.result);
    if (step.version) {
      EXPECT_EQ(QueryPluginVersion(), step.version);
    }
  }
  // A version that fills the whole buffer is cut before its last byte.
  EXPECT_EQ(QueryPluginVersion(), std::string(1023, 'v'));
}

TEST_F(PluginTest, ReleaseClearsTheSlotsOfItsLibrary) {
  PluginManager* manager = PluginManager::GetInstance();
  ASSERT_NE(manager->GetPlugin(kFirst), nullptr);
  ASSERT_NE(manager->GetPlugin(kSecond), nullptr);
  // Releasing a library that the slots do not point into keeps them.
  manager->ReleasePlugin(kFirst);
  EXPECT_EQ(CallOpenViewDialog(0, 0, 0), 2000);
  manager->ReleasePlugin(kSecond);
  EXPECT_EQ(CallOpenViewDialog(0, 0, 0), -1);
  EXPECT_EQ(QueryPluginVersion(), "");
  manager->ReleasePlugin(kSecond);  // nothing left to release
  manager->ReleasePlugin(kMissing);
  // The entry stays and loads again on the next request.
  PluginProtocol* again = manager->GetPlugin(kSecond);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(CallOpenViewDialog(0, 0, 1), 2100);
}

TEST_F(PluginTest, MissingLibraryIsTriedAgain) {
  PluginManager* manager = PluginManager::GetInstance();
  EXPECT_EQ(manager->GetPlugin(kMissing), nullptr);
  EXPECT_EQ(manager->GetPlugin(kMissing), nullptr);
  // Once the library is there, the same path loads.
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  base::FilePath later = dir.GetPath().Append(std::string_view("libLater.so"));
  EXPECT_EQ(manager->GetPlugin(later.AsUTF16()), nullptr);
  ASSERT_TRUE(base::CopyFile(base::FilePath::FromUTF16(kSecond), later));
  ASSERT_NE(manager->GetPlugin(later.AsUTF16()), nullptr);
  EXPECT_EQ(CallOpenViewDialog(0, 0, 0), 2000);
  EXPECT_EQ(manager->GetPlugin(u""), nullptr);
  EXPECT_EQ(rf::plugin::PluginFactory::GetInstance()->Create(kMissing), nullptr);

  PluginProtocol empty(u"");
  EXPECT_EQ(empty.Load(), -1);
  PluginProtocol missing(kMissing);
  EXPECT_EQ(missing.Load(), -1);
  EXPECT_EQ(missing.module(), nullptr);

  PluginProtocol direct(kFirst);
  ASSERT_EQ(direct.Load(), 0);
  EXPECT_EQ(CallOpenViewDialog(0, 0, 0), 1000);
  direct.Unload();
  EXPECT_EQ(direct.module(), nullptr);
  EXPECT_EQ(CallOpenViewDialog(0, 0, 0), -1);
}

}  // namespace
