/*
 * Owns at most one folder, and a non-empty path_ is the sign of ownership. The setup methods
 * refuse to run while a folder is held, since replacing path_ would leave the old one undeleted.
 */
#include "base/files/scoped_temp_dir.h"

#include "base/files/file_util.h"

namespace base {

ScopedTempDir::~ScopedTempDir() {
  if (IsValid())
    Delete();
}

bool ScopedTempDir::CreateUniqueTempDir() {
  if (IsValid())
    return false;
  return CreateNewTempDirectory("tolvane_", &path_);
}

bool ScopedTempDir::CreateUniqueTempDirUnderPath(const FilePath& base_path) {
  if (IsValid())
    return false;
  if (!CreateDirectory(base_path))
    return false;
  return CreateTemporaryDirInDir(base_path, "tolvane_", &path_);
}

bool ScopedTempDir::Set(const FilePath& path) {
  if (IsValid() || !CreateDirectory(path))
    return false;
  path_ = path;
  return true;
}

bool ScopedTempDir::Delete() {
  if (!IsValid())
    return false;
  bool ok = DeleteFile(path_, true);
  // On failure path_ is kept, so Delete can be tried again, at the latest by the destructor.
  if (ok)
    path_ = FilePath();
  return ok;
}

FilePath ScopedTempDir::Take() {
  FilePath path = path_;
  path_ = FilePath();
  return path;
}

}  // namespace base
