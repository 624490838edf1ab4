#ifndef VESTERLY_CONTROLLER_RESTOREPARTFILES_H_
#define VESTERLY_CONTROLLER_RESTOREPARTFILES_H_

#include <string_view>

#include "base/files/file_path.h"

// The hidden files a restore writes a file under before giving it its name:
// ".restoring-<16 lowercase hex digits>.part" in the restore folder.
namespace restore_parts {

// Whether |name| is exactly of that form.
bool IsPartName(std::string_view name);

// A new name of that form in |folder| that nothing has; empty when none was
// found.
base::FilePath FreePartName(const base::FilePath& folder);

// Held while a restore writes in a folder. Writers share it; stale part
// files are removed only while no writer holds it. A folder that cannot be
// opened or locked is written without it.
class FolderWriteLock {
 public:
  explicit FolderWriteLock(const base::FilePath& folder);
  ~FolderWriteLock();
  FolderWriteLock(const FolderWriteLock&) = delete;
  FolderWriteLock& operator=(const FolderWriteLock&) = delete;

 private:
  int fd_ = -1;
};

// Removes the part files that restores killed while writing left in
// |folder|, when no restore writes there now: regular files only (a link is
// never followed nor removed), of the exact form, owned by the invoking user
// or by this process's user. Returns the count removed.
int RemoveStaleParts(const base::FilePath& folder);

}  // namespace restore_parts

#endif  // VESTERLY_CONTROLLER_RESTOREPARTFILES_H_
