#ifndef PLATFORM_SYSTEM_TOOLS_H_
#define PLATFORM_SYSTEM_TOOLS_H_

#include <chrono>
#include <string>
#include <string_view>

#include "platform/shell_open.h"

namespace plat {

// The desktop's program standing in for a Windows management console:
// "diskmgmt.msc" a disk utility (GNOME Disks, KDE Partition Manager),
// "compmgmt.msc" a system monitor (GNOME System Monitor, KSysGuard, Plasma
// System Monitor). The path of the first one installed on PATH, or empty when
// none is, or for any other name.
std::string FindSystemTool(std::string_view console);

// A tool that ends with a failure this soon after its start could not start
// its work.
inline constexpr std::chrono::seconds kToolStartWindow{10};

// Starts that program for the invoking user and does not wait. False when
// none is installed or it could not start; the caller tells the user.
// |result| (may be empty) is told once, on another thread, when the program
// ends: kFailed when it failed (or was killed) within kToolStartWindow,
// kOpened otherwise.
bool OpenSystemTool(std::string_view console, OpenResult result = {});

}  // namespace plat

#endif  // PLATFORM_SYSTEM_TOOLS_H_
