/*
 * Finds the user the program works for and derives that user's XDG folders from the environment,
 * the passwd database and user-dirs.dirs. GetInvokingUser supplies the home for the per-user
 * folder lookups and the owner for the folders created here. It caches nothing, so a later call
 * sees a changed environment. The path service reaches the same lookups through
 * ProvideSpecialFolder once RegisterSpecialFolderProvider has run.
 */
#include "platform/special_folders.h"

#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "base/path_service.h"

namespace plat {

namespace {

// A decimal uid from the environment, or false.
bool ParseUid(const char* text, uid_t* uid) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  unsigned long value = strtoul(text, &end, 10);
  // strtoul accepts a minus sign and wraps the value, so a leading '-' is refused here; the test
  // of *end catches trailing text, as in "1000x".
  if (errno != 0 || *end != '\0' || text[0] == '-') return false;
  *uid = static_cast<uid_t>(value);
  // Refuses numbers too wide for uid_t: with 32 bits, 4294967296 would turn into 0, which is root.
  return static_cast<unsigned long>(*uid) == value;
}

bool LookUpUser(uid_t uid, gid_t* gid, std::string* home, std::string* name) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd entry;
  struct passwd* result = nullptr;
  // getpwuid_r returns 0 with a null |result| when the uid has no entry, so both are tested. The
  // strings of the entry lie in |buffer| and must be copied out before it goes.
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result) != 0 ||
      !result)
    return false;
  *gid = result->pw_gid;
  *home = result->pw_dir ? result->pw_dir : "";
  *name = result->pw_name ? result->pw_name : "";
  return true;
}

// An absolute path from the environment, or empty (relative values are
// ignored, as the XDG rules ask).
std::string AbsoluteEnv(const char* name) {
  const char* value = getenv(name);
  if (!value || value[0] != '/') return std::string();
  return value;
}

base::FilePath HomeFolder() { return GetInvokingUser().home; }

// An absolute value of |variable| wins; otherwise |fallback| is joined to the home folder, and
// without a home the result is empty.
base::FilePath XdgFolder(const char* variable, const char* fallback) {
  std::string value = AbsoluteEnv(variable);
  if (!value.empty()) return base::FilePath(value).StripTrailingSeparators();
  base::FilePath home = HomeFolder();
  if (home.empty()) return base::FilePath();
  return home.Append(std::string_view(fallback));
}

// XDG_DESKTOP_DIR of user-dirs.dirs: "$HOME/..." or an absolute path.
base::FilePath DesktopFolder() {
  base::FilePath home = HomeFolder();
  if (home.empty()) return base::FilePath();
  base::FilePath config = XdgFolder("XDG_CONFIG_HOME", ".config");
  std::ifstream in(config.Append(std::string_view("user-dirs.dirs")).value());
  std::string line;
  const std::string key = "XDG_DESKTOP_DIR=";
  // The first usable line wins; a malformed one is skipped and the search goes on. For
  // "$HOME/Work", |value| becomes $HOME/Work, |rest| becomes /Work, and the result is Work below
  // the home folder.
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
      continue;
    std::string raw = line.substr(start + key.size());
    if (raw.size() < 2 || raw.front() != '"') continue;
    std::string value;
    size_t i = 1;
    for (; i < raw.size() && raw[i] != '"'; ++i) {
      // A backslash makes the next character literal, so an escaped quote does not end the value.
      if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
      value.push_back(raw[i]);
    }
    if (i == raw.size()) continue;  // no closing quote
    const std::string home_var = "$HOME";
    if (value.compare(0, home_var.size(), home_var) == 0) {
      std::string rest = value.substr(home_var.size());
      if (rest.empty()) return home;
      if (rest[0] != '/') continue;
      return home.Append(std::string_view(rest).substr(1)).StripTrailingSeparators();
    }
    if (!value.empty() && value[0] == '/')
      return base::FilePath(value).StripTrailingSeparators();
  }
  return home.Append(std::string_view("Desktop"));
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Leaves *result alone when it returns false, be it for an unknown key or for a folder that cannot
// be determined.
bool ProvideSpecialFolder(int key, base::FilePath* result) {
  SpecialFolder folder;
  switch (key) {
    case DIR_ROAMING_APP_DATA: folder = SpecialFolder::kRoamingAppData; break;
    case DIR_LOCAL_APP_DATA: folder = SpecialFolder::kLocalAppData; break;
    case DIR_USER_DESKTOP: folder = SpecialFolder::kDesktop; break;
    case DIR_COMMON_DESKTOP: folder = SpecialFolder::kCommonDesktop; break;
    default: return false;
  }
  base::FilePath path = GetSpecialFolder(folder);
  if (path.empty()) return false;
  *result = path;
  return true;
}

}  // namespace

InvokingUser GetInvokingUser() {
  InvokingUser user;
  user.uid = getuid();
  user.gid = getgid();
  uid_t invoker = 0;
  // The two variables are consulted only when running as effective root, PKEXEC_UID first.
  if (geteuid() == 0 && (ParseUid(getenv("PKEXEC_UID"), &invoker) ||
                         ParseUid(getenv("SUDO_UID"), &invoker)) &&
      invoker != 0) {
    gid_t gid = 0;
    std::string home, name;
    // The home comes from the passwd database because HOME may be root's own here. An unknown uid
    // or an empty home falls through to the current user.
    if (LookUpUser(invoker, &gid, &home, &name) && !home.empty()) {
      user.uid = invoker;
      user.gid = gid;
      user.name = name;
      user.home = base::FilePath(home).StripTrailingSeparators();
      user.elevated = true;
      return user;
    }
  }
  std::string home = AbsoluteEnv("HOME");
  if (home.empty()) {
    gid_t gid = 0;
    // The name is filled in on this path only, so it stays empty for a current user whose HOME is
    // absolute.
    LookUpUser(user.uid, &gid, &home, &user.name);
  }
  if (!home.empty()) user.home = base::FilePath(home).StripTrailingSeparators();
  return user;
}

base::FilePath GetSpecialFolder(SpecialFolder folder) {
  switch (folder) {
    case SpecialFolder::kRoamingAppData:
      return XdgFolder("XDG_DATA_HOME", ".local/share");
    case SpecialFolder::kLocalAppData:
      return XdgFolder("XDG_STATE_HOME", ".local/state");
    case SpecialFolder::kDesktop:
      return DesktopFolder();
    case SpecialFolder::kCommonDesktop:
      return base::FilePath("/etc/skel/Desktop");
  }
  return base::FilePath();
}

bool GiveToInvokingUser(const base::FilePath& path) {
  InvokingUser user = GetInvokingUser();
  if (!user.elevated) return true;
  // lchown changes a symbolic link itself, not the file it points to.
  return lchown(path.value().c_str(), user.uid, user.gid) == 0;
}

bool CreateUserFolder(const base::FilePath& path, mode_t mode) {
  if (path.empty()) return false;
  const std::string& full = path.value();
  if (IsFolder(full)) return true;
  // Walk down from the top, creating each missing level.
  size_t pos = 0;
  // For /a/b the levels are /a and then /a/b: the search starts after the leading slash, and the
  // last find gives npos, which makes substr take the whole path and ends the loop.
  while (pos != std::string::npos) {
    pos = full.find('/', pos + 1);
    std::string level = full.substr(0, pos);
    if (level.empty() || IsFolder(level)) continue;
    // EEXIST is accepted if the level is a folder by now, as when another process made it in the
    // meantime. The umask can still narrow |mode|.
    if (mkdir(level.c_str(), mode) == 0) {
      GiveToInvokingUser(base::FilePath(level));
    } else if (errno != EEXIST || !IsFolder(level)) {
      return false;
    }
  }
  return IsFolder(full);
}

void RegisterSpecialFolderProvider() {
  static std::once_flag once;
  std::call_once(once, [] {
    base::PathService::RegisterProvider(&ProvideSpecialFolder,
                                        PATH_SPECIAL_FOLDER_START,
                                        PATH_SPECIAL_FOLDER_END);
  });
}

}  // namespace plat
