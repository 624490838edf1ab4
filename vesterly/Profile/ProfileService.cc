/*
 * Works out the program's folders, then builds the settings from built-in defaults overlaid with
 * Config.ini. Init drives it all and has to run before the folders and settings hold anything. The
 * restore path goes both ways: Init's folder becomes the default setting, and the setting after
 * reading the file becomes the path in use. Both restore paths are read and written under
 * restoreLock_, which does not cover the settings.
 */
#include "Profile/ProfileService.h"

#include <string>
#include <vector>

#include "base/memory/singleton.h"
#include "base/path_service.h"
#include "base/strings/utf_string_conversions.h"
#include "common/ini_parser.h"
#include "platform/special_folders.h"

namespace {

constexpr char kWizdMode[] = "WizdMode";
constexpr char kExitPrompt[] = "ExitPrompt";
constexpr char kLastSelectScanMode[] = "LastSelectScanMode";
constexpr char kRestoreCachePath[] = "RestoreCachePath";
constexpr char kFristRun[] = "FristRun";

}  // namespace

ProfileService* ProfileService::GetInstance() {
  return base::Singleton<ProfileService>::get();
}

ProfileService::ProfileService() = default;

ProfileService::~ProfileService() = default;

// The provider is registered before the lookups that use plat:: keys. LoadConfig comes last
// because it takes the restore folder found here as a default.
void ProfileService::Init() {
  plat::RegisterSpecialFolderProvider();

  // A folder that cannot be looked up stays empty; the rest goes on.
  base::FilePath program;
  if (base::PathService::Get(base::DIR_EXE, &program)) {
    IniParser parser;
    parser.set_document(&diskDocument_);
    parser.Load(program.Append(std::string_view("data")).Append(std::string_view("disk.dat")));
  }

  base::FilePath roaming;
  if (base::PathService::Get(plat::DIR_ROAMING_APP_DATA, &roaming)) {
    base::FilePath restore = roaming.Append(std::string_view("restoreCache"));
    plat::CreateUserFolder(restore);
    std::lock_guard<std::mutex> hold(restoreLock_);
    restoreCachePath_ = restore;
    defaultRestoreCachePath_ = restore;
  }

  base::FilePath local;
  if (base::PathService::Get(plat::DIR_LOCAL_APP_DATA, &local)) {
    base::FilePath recovery = local.Append(std::string_view("KZTRecovery"));
    plat::CreatePrivateFolder(recovery);
    cacheFolder_ = recovery.Append(std::string_view("Cache"));
    plat::CreatePrivateFolder(cacheFolder_);
    userFolder_ = recovery.Append(std::string_view("User"));
    plat::CreatePrivateFolder(userFolder_);
  }

  if (!program.empty()) {
    programFolder_ = program;
    languageFolder_ = program.Append(std::string_view("languager"));
  }

  LoadConfig();
}

void ProfileService::LoadConfig() {
  base::FilePath program;
  base::PathService::Get(base::DIR_EXE, &program);
  // Without a program folder the name is relative, so the file is sought in the current directory.
  settingsFile_ = program.empty() ? base::FilePath("Config.ini")
                                  : program.Append(std::string_view("Config.ini"));
  // These defaults also decide what is read: ReadConfigValues visits just the names already in
  // settings_ and parses each by the type set here.
  SetInteger(kWizdMode, 1);
  SetBoolean(kExitPrompt, false);
  SetInteger(kLastSelectScanMode, 0);
  SetWideString(kRestoreCachePath, GetRestoreCachePath().AsUTF16());
  SetInteger(kFristRun, 0);
  ReadConfigValues();
  ApplyRestoreCachePath();
}

void ProfileService::ReadConfigValues() {
  // The names are copied first because the loop below writes to settings_, which must not change
  // while it is being iterated.
  std::vector<std::string> names;
  for (const auto& entry : settings_) names.push_back(entry.first);
  for (const std::string& name : names) {
    const base::Value* value = settings_.Get(name);
    if (!value) continue;
    switch (value->type()) {
      case base::Value::Type::BOOLEAN:
      case base::Value::Type::INTEGER:
      case base::Value::Type::DOUBLE: {
        int number = ReadInt(name);
        // -1 stands for a missing key, so the default stays: WizdMode remains 1 without a key and
        // becomes 3 with "WizdMode=3". For a boolean, any other nonzero number means true.
        if (number == -1) break;
        if (value->type() == base::Value::Type::BOOLEAN)
          settings_.SetBoolean(name, number != 0);
        else if (value->type() == base::Value::Type::INTEGER)
          settings_.SetInteger(name, number);
        else
          settings_.SetDouble(name, number);
        break;
      }
      case base::Value::Type::STRING: {
        base::string16 text = ReadString(name);
        // An empty text counts as missing and keeps the default.
        if (!text.empty()) SetWideString(name, text);
        break;
      }
      case base::Value::Type::NONE:
        break;
    }
  }
}

// An empty setting leaves the path from Init in use. The default path is not touched here, so it
// still names Init's folder after a change.
void ProfileService::ApplyRestoreCachePath() {
  base::string16 setting = GetWideString(kRestoreCachePath);
  if (setting.empty()) return;
  // A native path: its backslashes are part of its names.
  base::FilePath folder(base::UTF16ToUTF8(setting));
  {
    // The lock is released before the folder is created, so readers of the path do not wait for
    // the disk.
    std::lock_guard<std::mutex> hold(restoreLock_);
    restoreCachePath_ = folder;
  }
  plat::CreateUserFolder(folder);
}

// Returns a copy made under the lock. The mutex is not recursive, so a caller must not already
// hold it.
base::FilePath ProfileService::GetRestoreCachePath() const {
  std::lock_guard<std::mutex> hold(restoreLock_);
  return restoreCachePath_;
}

base::FilePath ProfileService::GetDefaultRestoreCachePath() const {
  std::lock_guard<std::mutex> hold(restoreLock_);
  return defaultRestoreCachePath_;
}
