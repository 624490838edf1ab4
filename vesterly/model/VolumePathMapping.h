#ifndef VESTERLY_MODEL_VOLUMEPATHMAPPING_H_
#define VESTERLY_MODEL_VOLUMEPATHMAPPING_H_

#include "base/files/file_path.h"
#include "base/strings/string16.h"

// A local folder in the volume form the readers use: a folder on the volume
// mounted at "/" (drive C:) becomes "C:\" followed by its path with '\'
// separators ("/home/me/Desktop" -> "C:\home\me\Desktop"). Empty for a
// relative path, a path that does not exist or one that lies on another
// file system.
base::string16 ToVolumePath(const base::FilePath& path);

#endif  // VESTERLY_MODEL_VOLUMEPATHMAPPING_H_
