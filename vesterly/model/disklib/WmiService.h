#ifndef VESTERLY_MODEL_DISKLIB_WMISERVICE_H_
#define VESTERLY_MODEL_DISKLIB_WMISERVICE_H_

#include <string>

// The service that the device queries need. Here the queries read sysfs, so
// the service runs when sysfs is mounted; nothing is started and no program
// is run.
bool IsWmiServiceRunning();
bool StartWmiService();
// Two further ways in; each is StartWmiService and gives its result.
bool EnsureWmiService();
bool StartWmiServiceNow();

// True when |path| is a mounted sysfs.
bool IsSysfsMountedAt(const std::string& path);
// StartWmiService against the sysfs mount at |path|.
bool StartWmiServiceAt(const std::string& path);

#endif  // VESTERLY_MODEL_DISKLIB_WMISERVICE_H_
