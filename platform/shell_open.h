#ifndef PLATFORM_SHELL_OPEN_H_
#define PLATFORM_SHELL_OPEN_H_

#include <functional>
#include <string>
#include <vector>

#include "base/files/file_path.h"

namespace plat {

// Told once, on a background thread, whether the opener opened what it was
// given (it exited with 0) or found nothing to open it with (any other end).
using OpenResult = std::function<void(bool opened)>;

// Opens a file, folder or address with the desktop's default application by
// starting "xdg-open <path>" (found through PATH) for the invoking user (see
// LaunchAsInvokingUser) with an argument vector: no shell ever sees the path.
// Does not wait for it. True when the program started; only then is |result|
// (may be empty) told how it ended.
bool ShellOpen(const base::FilePath& path, OpenResult result = {});
// The same for an address such as "https://..." or "file:///...".
bool ShellOpenAddress(const std::string& address, OpenResult result = {});

// Starts argv[0] (found through PATH) with |argv| as ourselves, and does not
// wait; the child is reaped in the background. True when it started.
bool LaunchDetached(const std::vector<std::string>& argv);

}  // namespace plat

#endif  // PLATFORM_SHELL_OPEN_H_
