#ifndef PLATFORM_SHELL_OPEN_H_
#define PLATFORM_SHELL_OPEN_H_

#include <functional>
#include <string>
#include <vector>

#include "base/files/file_path.h"

namespace plat {

// How an opener (or a program started for the user) ended.
enum class OpenOutcome {
  kOpened,     // it opened what it was given (exit status 0)
  kNoHandler,  // it found no program to open it with (xdg-open's status 3)
  kFailed,     // any other end: the file was missing, the program failed...
};

// Told once, on a background thread, how the opener ended.
using OpenResult = std::function<void(OpenOutcome)>;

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
