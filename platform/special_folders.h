#ifndef PLATFORM_SPECIAL_FOLDERS_H_
#define PLATFORM_SPECIAL_FOLDERS_H_

#include <sys/types.h>

#include <string>

#include "base/files/file_path.h"

namespace plat {

// Per-user folders of the desktop, in the XDG layout.
enum class SpecialFolder {
  kRoamingAppData,  // $XDG_DATA_HOME, default ~/.local/share
  kLocalAppData,    // $XDG_STATE_HOME, default ~/.local/state
  kDesktop,         // XDG_DESKTOP_DIR of user-dirs.dirs, default ~/Desktop
  kCommonDesktop,   // the desktop every new account starts with
};

// Path service keys of the special folders (see RegisterSpecialFolderProvider).
enum SpecialFolderKey {
  PATH_SPECIAL_FOLDER_START = 2000,
  DIR_ROAMING_APP_DATA,
  DIR_LOCAL_APP_DATA,
  DIR_USER_DESKTOP,
  DIR_COMMON_DESKTOP,
  PATH_SPECIAL_FOLDER_END
};

// The user the program works for: the one who started it through pkexec or
// sudo when we run as root on their behalf, otherwise the current user.
struct InvokingUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;  // login name; always set when elevated
  base::FilePath home;
  bool elevated = false;  // root acting for another user
};
InvokingUser GetInvokingUser();

// The folder, or an empty path when it cannot be determined. Nothing is created.
base::FilePath GetSpecialFolder(SpecialFolder folder);

// Hands a file or folder that we created to the invoking user. True when it
// belongs to that user afterwards (always true when not elevated).
bool GiveToInvokingUser(const base::FilePath& path);

// Creates |path| and its missing parents; every level created here gets mode
// |mode| and is given to the invoking user. True when the folder exists at the end.
bool CreateUserFolder(const base::FilePath& path, mode_t mode = 0755);
// The same with mode 0700, for data no other account may read.
inline bool CreatePrivateFolder(const base::FilePath& path) {
  return CreateUserFolder(path, 0700);
}

// Registers the keys above with base::PathService. Idempotent.
void RegisterSpecialFolderProvider();

}  // namespace plat

#endif  // PLATFORM_SPECIAL_FOLDERS_H_
