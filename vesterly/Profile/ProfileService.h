#ifndef PROFILE_PROFILESERVICE_H_
#define PROFILE_PROFILESERVICE_H_

#include <mutex>

#include "base/files/file_path.h"
#include "common/ini_document.h"
#include "Profile/ProfileBase.h"

namespace base {
template <typename T>
struct DefaultSingletonTraits;
}

// The program's settings and folders. Process-wide.
class ProfileService : public ProfileBase {
 public:
  static ProfileService* GetInstance();

  // Loads "data/disk.dat", sets up the folders (creating those that must
  // exist) and loads "Config.ini". Called once at start.
  void Init();
  // Points at "Config.ini" in the program folder, sets the defaults and reads
  // the file over them.
  void LoadConfig();
  void ReadConfigValues();
  // Makes a non-empty "RestoreCachePath" setting the restore folder (created
  // when missing).
  void ApplyRestoreCachePath();

  // Copies of the folders; the restore folder may be read from any thread.
  base::FilePath GetRestoreCachePath() const;
  base::FilePath GetDefaultRestoreCachePath() const;
  base::FilePath GetCacheFolder() const { return cacheFolder_; }
  base::FilePath GetUserFolder() const { return userFolder_; }
  base::FilePath GetLanguageFolder() const { return languageFolder_; }
  base::FilePath GetProgramFolder() const { return programFolder_; }

  const IniDocument& GetDiskDocument() const { return diskDocument_; }

 private:
  friend struct base::DefaultSingletonTraits<ProfileService>;
  ProfileService();
  ~ProfileService() override;

  IniDocument diskDocument_;
  mutable std::mutex restoreLock_;  // guards the two restore folders
  base::FilePath restoreCachePath_;
  base::FilePath defaultRestoreCachePath_;
  base::FilePath cacheFolder_;
  base::FilePath userFolder_;
  base::FilePath languageFolder_;
  base::FilePath programFolder_;
};

#endif  // PROFILE_PROFILESERVICE_H_
