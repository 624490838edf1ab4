#ifndef PLATFORM_SYSTEM_TOOLS_H_
#define PLATFORM_SYSTEM_TOOLS_H_

#include <string>
#include <string_view>

namespace plat {

// The desktop's program standing in for a Windows management console:
// "diskmgmt.msc" a disk utility (GNOME Disks, KDE Partition Manager),
// "compmgmt.msc" a system monitor (GNOME System Monitor, KSysGuard, Plasma
// System Monitor). The path of the first one installed on PATH, or empty when
// none is, or for any other name.
std::string FindSystemTool(std::string_view console);

// Starts that program for the invoking user and does not wait. False when
// none is installed or it could not start; the caller tells the user.
bool OpenSystemTool(std::string_view console);

}  // namespace plat

#endif  // PLATFORM_SYSTEM_TOOLS_H_
