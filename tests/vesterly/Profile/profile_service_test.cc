/*
 * Runs ProfileService, and the data and language loading that builds on it, against a temporary
 * user and a temporary program folder. The environment and the program folder override must be in
 * place before Init, which finds the folders, fills in defaults and reads "Config.ini" over them.
 * After that the Get and Set calls work on the settings, ApplyRestoreCachePath switches the folder
 * in use, and Save writes the settings out. ReadInt, ReadString and WriteString work on the file's
 * own entries, whether or not they are settings. Each test sets up its own at-exit manager before
 * it asks for the singletons.
 */
#include "Profile/ProfileService.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/at_exit.h"
#include "base/base_paths.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "base/path_service.h"
#include "base/strings/utf_string_conversions.h"
#include "common/BaseDatastreamResource.h"
#include "common/DatLibFile.h"
#include "common/LanguageItem.h"
#include "common/LanguageList.h"
#include "common/LanguageManager.h"
#include "platform/profile_ini.h"
#include "tests/support/scoped_environment.h"

namespace {

// SetUp gives new values to HOME, XDG_DATA_HOME and XDG_STATE_HOME only. The others stay unset
// during a test, so that values from the machine, such as the ids left by pkexec or sudo, cannot
// influence which user's folders are chosen.
const std::vector<std::string> kVariables = {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                             "XDG_CONFIG_HOME", "PKEXEC_UID", "SUDO_UID"};

// A temporary user (XDG folders) and program folder for one test.
class ProfileServiceTest : public testing::Test {
 protected:
  // The variables are cleared first, since clearing them later would remove the values set here. A
  // failed ASSERT leaves SetUp early and skips the test body, but TearDown still runs, with
  // exe_override_ possibly null.
  void SetUp() override {
    environment_ = std::make_unique<test_support::ScopedUnsetEnvironment>(kVariables);
    ASSERT_TRUE(home_.CreateUniqueTempDir());
    ASSERT_TRUE(program_.CreateUniqueTempDir());
    setenv("HOME", home_.GetPath().value().c_str(), 1);
    setenv("XDG_DATA_HOME", Home("data").value().c_str(), 1);
    setenv("XDG_STATE_HOME", Home("state").value().c_str(), 1);
    exe_override_ = std::make_unique<base::ScopedPathOverride>(base::DIR_EXE, program_.GetPath());
  }
  // Undoes SetUp in reverse. The temporary folders go later, with the members, so no override
  // points at a deleted folder.
  void TearDown() override {
    exe_override_.reset();
    environment_.reset();
  }
  base::FilePath Home(const std::string& rest) const {
    return home_.GetPath().Append(std::string_view(rest));
  }
  base::FilePath Program(const std::string& rest) const {
    return program_.GetPath().Append(std::string_view(rest));
  }
  // The read result is ignored: a missing file simply gives an empty text, which then fails the
  // comparison in the caller.
  std::string ConfigText() const {
    std::string text;
    base::ReadFileToString(Program("Config.ini"), &text);
    return text;
  }

  std::unique_ptr<test_support::ScopedUnsetEnvironment> environment_;
  base::ScopedTempDir home_;
  base::ScopedTempDir program_;
  std::unique_ptr<base::ScopedPathOverride> exe_override_;
};

TEST_F(ProfileServiceTest, DefaultsFoldersAndSaveWithoutConfig) {
  base::ShadowingAtExitManager at_exit;
  ProfileService* profile = ProfileService::GetInstance();
  profile->Init();

  // The restore folder sits directly below the data folder, while Cache and User have a
  // KZTRecovery level below the state folder.
  const base::FilePath restore = Home("data/restoreCache");
  EXPECT_EQ(profile->GetInteger("WizdMode"), 1);
  EXPECT_FALSE(profile->GetBoolean("ExitPrompt"));
  EXPECT_EQ(profile->GetInteger("LastSelectScanMode"), 0);
  EXPECT_EQ(profile->GetWideString("RestoreCachePath"), restore.AsUTF16());
  EXPECT_EQ(profile->GetInteger("FristRun"), 0);

  // One row for each folder the service reports, plus their shared parent, which has to be private
  // as well. The language folder is named but not created by Init, so its row expects it to be
  // absent.
  struct Folder {
    base::FilePath path;
    base::FilePath expected;
    bool exists;
    int mode;  // -1: not checked
  } folders[] = {
      {profile->GetRestoreCachePath(), restore, true, -1},
      {profile->GetDefaultRestoreCachePath(), restore, true, -1},
      {profile->GetCacheFolder(), Home("state/KZTRecovery/Cache"), true, 0700},
      {profile->GetUserFolder(), Home("state/KZTRecovery/User"), true, 0700},
      {Home("state/KZTRecovery"), Home("state/KZTRecovery"), true, 0700},
      {profile->GetProgramFolder(), program_.GetPath(), true, -1},
      {profile->GetLanguageFolder(), Program("languager"), false, -1},
  };
  for (const Folder& f : folders) {
    SCOPED_TRACE(f.expected.value());
    EXPECT_EQ(f.path, f.expected);
    EXPECT_EQ(base::DirectoryExists(f.path), f.exists);
    struct stat st;
    // The stat call is asserted, so it must be skipped for rows without a mode; for the language
    // folder, which does not exist, it would fail.
    if (f.mode >= 0) {
      ASSERT_EQ(stat(f.path.value().c_str(), &st), 0);
      // The mask drops the file type bits, leaving the permissions: 0700 gives access to the owner
      // alone.
      EXPECT_EQ(static_cast<int>(st.st_mode & 0777), f.mode);
    }
  }
  EXPECT_FALSE(base::PathExists(Program("Config.ini")));  // nothing written before the end

  profile->Save();
  // The whole file is compared, which fixes its form: one section, the keys in alphabetical order,
  // booleans written as 0 or 1, and all five settings present even when they still have their
  // defaults.
  EXPECT_EQ(ConfigText(),
            "[ProConfig]\nExitPrompt=0\nFristRun=0\nLastSelectScanMode=0\n"
            "RestoreCachePath=" + restore.value() + "\nWizdMode=1\n");
}

TEST_F(ProfileServiceTest, ReadsConfigOverTheDefaults) {
  const std::string chosen = Home("chosen/restore").value();
  // Each row gives a file and the values Init must make of it. The number -1 is also what ReadInt
  // returns for a missing key, so a stored WizdMode=-1 acts like no entry and the default 1 stays.
  // "abc" reads as 0 instead. The "values" row has its section and WizdMode in lower case, so
  // names must match regardless of case.
  struct Case {
    const char* name;
    std::string config;
    int wizd_mode;
    bool exit_prompt;
    int scan_mode;
    int frist_run;
    std::string restore;  // empty: the default folder
    std::string saved_exit_prompt;
  } cases[] = {
      {"not a number reads 0", "[ProConfig]\nExitPrompt=abc\n", 1, false, 0, 0, "", "0"},
      {"2 is true, saved as 1", "[ProConfig]\nExitPrompt=2\n", 1, true, 0, 0, "", "1"},
      {"-1 keeps the defaults", "[ProConfig]\nWizdMode=-1\nExitPrompt=-1\n", 1, false, 0, 0, "", "0"},
      {"values", "[proconfig]\nwizdmode=0\nLastSelectScanMode=2\nFristRun=1\nExitPrompt=1\n",
       0, true, 2, 1, "", "1"},
      {"empty path keeps the default", "[ProConfig]\nRestoreCachePath=\n", 1, false, 0, 0, "", "0"},
      {"a new path is created", "[ProConfig]\nRestoreCachePath=" + chosen + "\n", 1, false, 0, 0,
       chosen, "0"},
      {"other sections do not count", "[Other]\nWizdMode=0\n[ProConfig]\n", 1, false, 0, 0, "", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Callbacks registered during one case run when this object goes out of scope, before the next
    // case asks for the instance.
    base::ShadowingAtExitManager at_exit;
    // The added line falls into whichever section comes last, so each config must end inside
    // ProConfig and with a line break. That is why the row with another section closes with an
    // empty [ProConfig].
    ASSERT_TRUE(base::WriteFile(Program("Config.ini"), "; mine\n" + c.config + "Unknown=5\n"));
    ProfileService* profile = ProfileService::GetInstance();
    profile->Init();
    EXPECT_EQ(profile->GetInteger("WizdMode"), c.wizd_mode);
    EXPECT_EQ(profile->GetBoolean("ExitPrompt"), c.exit_prompt);
    EXPECT_EQ(profile->GetInteger("LastSelectScanMode"), c.scan_mode);
    EXPECT_EQ(profile->GetInteger("FristRun"), c.frist_run);
    base::FilePath restore =
        c.restore.empty() ? Home("data/restoreCache") : base::FilePath(c.restore);
    EXPECT_EQ(profile->GetRestoreCachePath(), restore);
    EXPECT_TRUE(base::DirectoryExists(restore));
    EXPECT_EQ(profile->GetDefaultRestoreCachePath(), Home("data/restoreCache"));
    // ReadInt looks the key up in the file and finds 5, whereas GetInteger knows only the settings
    // and gives 0 for other names.
    EXPECT_EQ(profile->ReadInt("Unknown"), 5);
    EXPECT_FALSE(profile->GetInteger("Unknown"));  // not a setting

    profile->Save();
    // Saving writes the value as understood, not as found: "abc" becomes 0 and 2 becomes 1.
    EXPECT_EQ(plat::GetPrivateProfileString(u"ProConfig", u"ExitPrompt", u"?",
                                            base::FilePath(Program("Config.ini"))),
              base::ASCIIToUTF16(c.saved_exit_prompt));
    std::string text = ConfigText();
    EXPECT_EQ(text.rfind("; mine\n", 0), 0u);  // the other lines stay
    EXPECT_NE(text.find("Unknown=5\n"), std::string::npos);
    ASSERT_TRUE(base::DeleteFile(Program("Config.ini")));
  }
}

TEST_F(ProfileServiceTest, ChoosingFoldersAppliesAtOnce) {
  base::ShadowingAtExitManager at_exit;
  ProfileService* profile = ProfileService::GetInstance();
  profile->Init();
  const base::FilePath chosen = Home("picked/deeper");
  // Setting the path and switching to it are separate steps; the folder is created and reported
  // once ApplyRestoreCachePath has run.
  profile->SetWideString("RestoreCachePath", chosen.AsUTF16());
  profile->ApplyRestoreCachePath();
  EXPECT_EQ(profile->GetRestoreCachePath(), chosen);
  EXPECT_TRUE(base::DirectoryExists(chosen));
  // The setting is a native path: a backslash is part of a name.
  const base::FilePath backslash = Home("picked/a\\b");
  profile->SetWideString("RestoreCachePath", backslash.AsUTF16());
  profile->ApplyRestoreCachePath();
  EXPECT_EQ(profile->GetRestoreCachePath(), backslash);
  EXPECT_TRUE(base::DirectoryExists(backslash));
  // Had the backslash been taken as a separator, a folder "a" with "b" inside it would be here.
  EXPECT_FALSE(base::PathExists(Home("picked/a")));
  // The settings window's default button.
  profile->SetWideString("RestoreCachePath", profile->GetDefaultRestoreCachePath().AsUTF16());
  profile->ApplyRestoreCachePath();
  EXPECT_EQ(profile->GetRestoreCachePath(), Home("data/restoreCache"));
  // An empty setting leaves the folder as it is.
  profile->SetWideString("RestoreCachePath", u"");
  profile->ApplyRestoreCachePath();
  EXPECT_EQ(profile->GetRestoreCachePath(), Home("data/restoreCache"));

  profile->SetInteger("FristRun", 1);
  profile->SetBoolean("ExitPrompt", true);
  // ApplyRestoreCachePath is left out on purpose of the sequence here: the file receives the
  // setting itself, while the folder last applied was the default one.
  profile->SetWideString("RestoreCachePath", chosen.AsUTF16());
  profile->Save();
  EXPECT_EQ(profile->ReadInt("FristRun"), 1);
  EXPECT_EQ(profile->ReadString("ExitPrompt"), u"1");
  EXPECT_EQ(profile->ReadString("RestoreCachePath"), chosen.AsUTF16());
  // Extra is not a setting, yet it can be written and read back without a call to Save.
  EXPECT_TRUE(profile->WriteString("Extra", u"x"));
  EXPECT_EQ(profile->ReadString("Extra"), u"x");
  EXPECT_EQ(profile->ReadInt("Missing"), -1);
}

// An account without a home: the per-user folders cannot be found, yet the
// settings get their defaults and "Config.ini" is still read.
TEST_F(ProfileServiceTest, FailedFolderLookupStillLoadsTheSettings) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as an account without a home";
  // This folder does not exist yet, so Init has to create it with the rights of an ordinary
  // account.
  const base::FilePath chosen = Home("open/restore");
  // Temporary folders are open to their owner only. The account used below needs to write in the
  // home folder, but only to read the program folder and its "Config.ini".
  ASSERT_EQ(chmod(home_.GetPath().value().c_str(), 0777), 0);
  ASSERT_EQ(chmod(program_.GetPath().value().c_str(), 0755), 0);
  ASSERT_TRUE(base::WriteFile(Program("Config.ini"),
                              "[ProConfig]\nLastSelectScanMode=1\nRestoreCachePath=" +
                                  chosen.value() + "\n"));
  ASSERT_EQ(chmod(Program("Config.ini").value().c_str(), 0644), 0);
  // The block runs in a child process, so the lost rights and removed variables do not affect the
  // other tests. The group is changed before the user, because after giving up root setgid would
  // be refused. Exit code 2 means the account could not be changed, 1 that a check failed.
  // WizdMode shows a default and LastSelectScanMode a value from the file, both surviving the
  // failed folder lookup.
  EXPECT_EXIT(
      {
        unsetenv("HOME");
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_STATE_HOME");
        if (setgid(54321) != 0 || setuid(54321) != 0) _exit(2);
        base::ShadowingAtExitManager at_exit;
        ProfileService* profile = ProfileService::GetInstance();
        profile->Init();
        bool ok = profile->GetInteger("WizdMode") == 1 &&
                  profile->GetInteger("LastSelectScanMode") == 1 &&
                  profile->GetDefaultRestoreCachePath().empty() &&
                  profile->GetCacheFolder().empty() && profile->GetUserFolder().empty() &&
                  profile->GetProgramFolder() == program_.GetPath() &&
                  profile->GetRestoreCachePath() == chosen &&
                  base::DirectoryExists(chosen);
        _exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// A data file in container format under the program folder.
class TestResource : public BaseDatastreamResource {
 public:
  explicit TestResource(base::string16 name) : name_(std::move(name)) {}
  base::string16 GetFileName() override { return name_; }
  // The data is kept before it is judged, so a test can see what was read even when it is refused.
  // If Parse is never called, parsed stays empty.
  bool Parse() override {
    parsed = GetData();
    return parsed == "<Format/>";
  }
  std::string parsed;

 private:
  base::string16 name_;
};

TEST_F(ProfileServiceTest, DataFilesComeFromTheProgramFolder) {
  base::ShadowingAtExitManager at_exit;
  ProfileService::GetInstance()->Init();
  ASSERT_TRUE(base::CreateDirectory(Program("data")));
  // Two outcomes are kept apart: loaded() tells whether the file could be read, while Load returns
  // true only if Parse accepts the content too.
  struct Case {
    const char* payload;  // null: no file
    bool loaded;
    bool result;
  } cases[] = {
      {"<Format/>", true, true},
      {"<Other/>", true, false},  // read, but Parse refuses it
      {nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload ? c.payload : "(none)");
    base::FilePath file = Program("data/Extension.dat");
    // Removes the file of the previous case, which the last row would otherwise find. Deleting a
    // path that does not exist counts as success, so the first round passes.
    ASSERT_TRUE(base::DeleteFile(file));
    if (c.payload) {
      DatLibWriteRecord record;
      record.payload = c.payload;
      record.length = static_cast<uint32_t>(strlen(c.payload));
      record.key = 0x6b;
      ASSERT_TRUE(DatLibEncodeFile(file, record));
    }
    // In a resource name the backslash separates folders, so this is data/Extension.dat below the
    // program folder. The restore path setting treats the same character as part of a name.
    TestResource resource(u"data\\Extension.dat");
    EXPECT_EQ(resource.Load(), c.result);
    EXPECT_EQ(resource.loaded(), c.loaded);
    EXPECT_EQ(resource.parsed, c.loaded ? c.payload : "");
  }
}

TEST_F(ProfileServiceTest, LanguagesComeFromTheProgramFolder) {
  base::ShadowingAtExitManager at_exit;
  ASSERT_TRUE(base::CreateDirectory(Program("languager")));
  // Only one language file is copied next to languager.xml, hence the count of exactly 1 below.
  // Both must be in place before Load.
  for (const char* name : {"languager.xml", "zh-CN.xml"}) {
    ASSERT_TRUE(base::CopyFile(
        base::FilePath(TOLVANE_SOURCE_DIR "/vesterly/languager").Append(std::string_view(name)),
        Program("languager").Append(std::string_view(name))));
  }
  ProfileService::GetInstance()->Init();
  lang::LanguageManager* manager = lang::LanguageManager::GetInstance();
  manager->Load();
  // These are assertions because the lookup below would otherwise go through a null list.
  ASSERT_NE(manager->GetLanguages(), nullptr);
  ASSERT_EQ(manager->GetLanguages()->GetCount(), 1u);
  EXPECT_EQ(manager->GetLanguages()->FindById(2052)->Translate(u"btnCancel"), u"\u53d6\u6d88");
}

}  // namespace
