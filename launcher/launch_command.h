#ifndef LAUNCHER_LAUNCH_COMMAND_H_
#define LAUNCHER_LAUNCH_COMMAND_H_

#include <string>
#include <vector>

namespace launcher {

// What the launcher needs to know of its surroundings.
struct LaunchContext {
  std::string folder;      // the launcher's own folder, empty when unknown
  bool is_root = false;    // already running with root rights
  std::string display;     // $DISPLAY, may be empty
  std::string xauthority;  // $XAUTHORITY, or the user's ~/.Xauthority; may be empty
};

// The argument vector that starts "Vesterly -desktop" from |context.folder|:
// directly when already root, else through pkexec, which asks for the rights
// and passes the X display on; no folder name can be taken for an option or
// an assignment there. Empty when the folder is unknown.
std::vector<std::string> BuildLaunchCommand(const LaunchContext& context);

}  // namespace launcher

#endif  // LAUNCHER_LAUNCH_COMMAND_H_
