#ifndef PLATFORM_SHELL_OPEN_H_
#define PLATFORM_SHELL_OPEN_H_

#include <string>
#include <vector>

#include "base/files/file_path.h"

namespace plat {

// Opens a file, folder or address with the desktop's default application by
// starting "xdg-open <path>" (found through PATH) for the invoking user (see
// LaunchAsInvokingUser) with an argument vector: no shell ever sees the path.
// Does not wait for it. True when the program started.
bool ShellOpen(const base::FilePath& path);
// The same for an address such as "https://..." or "file:///...".
bool ShellOpenAddress(const std::string& address);

// Starts argv[0] (found through PATH) with |argv| as ourselves, and does not
// wait; the child is reaped in the background. True when it started.
bool LaunchDetached(const std::vector<std::string>& argv);

}  // namespace plat

#endif  // PLATFORM_SHELL_OPEN_H_
