#ifndef PLATFORM_STORAGE_SYSFS_H_
#define PLATFORM_STORAGE_SYSFS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Small sysfs readers. Texts are cut at 4 KiB and trimmed of white space.
bool ReadSysfsText(const std::string& path, std::string* text);
// A decimal number, the whole text; false for anything else.
bool ReadSysfsNumber(const std::string& path, uint64_t* value);
bool PathExists(const std::string& path);
std::vector<std::string> ListDirectory(const std::string& path);
std::string RealPath(const std::string& path);

// Name order with digit runs compared as numbers (loop2 before loop10).
bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace plat

#endif  // PLATFORM_STORAGE_SYSFS_H_
