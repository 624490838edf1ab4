#ifndef BASE_PATH_SERVICE_H_
#define BASE_PATH_SERVICE_H_

#include "base/base_paths.h"
#include "base/files/file_path.h"

namespace base {

// Looks up well-known paths by key. Thread-safe.
class PathService {
 public:
  // A provider answers the keys of its range; false when it cannot.
  using ProviderFunc = bool (*)(int key, FilePath* result);

  // False (and |result| untouched) when no provider knows the key.
  static bool Get(int key, FilePath* result);
  // Makes |key| answer |path| from now on (tests, or a chosen folder).
  static bool Override(int key, const FilePath& path);
  static bool RemoveOverride(int key);
  // The override of |key|, when there is one.
  static bool GetOverride(int key, FilePath* result);
  // Adds a provider for the keys [key_start, key_end). Providers added later
  // are asked first.
  static void RegisterProvider(ProviderFunc provider, int key_start, int key_end);
};

// Overrides a key for the lifetime of the object (tests).
class ScopedPathOverride {
 public:
  ScopedPathOverride(int key, const FilePath& path);
  ~ScopedPathOverride();
  ScopedPathOverride(const ScopedPathOverride&) = delete;
  ScopedPathOverride& operator=(const ScopedPathOverride&) = delete;

 private:
  int key_;
  bool had_override_;
  FilePath previous_;
};

}  // namespace base

#endif  // BASE_PATH_SERVICE_H_
