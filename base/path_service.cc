/*
 * Finds paths by integer key. An override wins; otherwise the providers whose range covers the key
 * are asked, newest first, until one succeeds. Overrides and providers live in one PathData behind
 * its mutex, and ScopedPathOverride replaces a key's path for the length of a scope.
 */
#include "base/path_service.h"

#include <unistd.h>

#include <map>
#include <mutex>
#include <vector>

#include "base/files/file_util.h"

namespace base {

namespace {

bool BasePathProvider(int key, FilePath* result) {
  switch (key) {
    case FILE_EXE:
    case DIR_EXE: {
      char buf[4096];
      ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
      if (n <= 0)
        return false;
      // readlink adds no terminating null, so the length has to come from its return value.
      FilePath exe(std::string_view(buf, static_cast<size_t>(n)));
      *result = key == FILE_EXE ? exe : exe.DirName();
      return true;
    }
    case DIR_CURRENT:
      return GetCurrentDirectory(result);
    case DIR_TEMP:
      return GetTempDir(result);
    case DIR_HOME:
      *result = GetHomeDir();
      return !result->empty();
    default:
      return false;
  }
}

// The range is half open: a start of 100 and an end of 200 serve keys 100 to 199.
struct Provider {
  PathService::ProviderFunc func;
  int key_start;
  int key_end;
};

struct PathData {
  std::mutex lock;
  // The built-in provider comes first in the list and is therefore asked last, so a later one can
  // take over its keys.
  std::vector<Provider> providers{{&BasePathProvider, PATH_START, PATH_END}};
  std::map<int, FilePath> overrides;
};

PathData& GetPathData() {
  static PathData* data = new PathData();  // lives until the process is gone
  return *data;
}

}  // namespace

bool PathService::Get(int key, FilePath* result) {
  PathData& data = GetPathData();
  std::vector<Provider> providers;
  {
    std::lock_guard<std::mutex> hold(data.lock);
    auto it = data.overrides.find(key);
    if (it != data.overrides.end()) {
      *result = it->second;
      return true;
    }
    // Copied so that a RegisterProvider call during the lookup cannot invalidate the iteration.
    providers = data.providers;
  }
  // Providers run outside the lock: they may ask for other keys.
  for (auto p = providers.rbegin(); p != providers.rend(); ++p) {
    if (key < p->key_start || key >= p->key_end)
      continue;
    // A fresh path for each provider keeps whatever a failing one wrote away from the caller's
    // result.
    FilePath path;
    if (p->func(key, &path)) {
      *result = path;
      return true;
    }
  }
  return false;
}

bool PathService::Override(int key, const FilePath& path) {
  // An empty path is refused and leaves an existing override in place.
  if (path.empty())
    return false;
  PathData& data = GetPathData();
  std::lock_guard<std::mutex> hold(data.lock);
  data.overrides[key] = path;
  return true;
}

bool PathService::RemoveOverride(int key) {
  PathData& data = GetPathData();
  std::lock_guard<std::mutex> hold(data.lock);
  return data.overrides.erase(key) > 0;
}

bool PathService::GetOverride(int key, FilePath* result) {
  PathData& data = GetPathData();
  std::lock_guard<std::mutex> hold(data.lock);
  auto it = data.overrides.find(key);
  if (it == data.overrides.end())
    return false;
  *result = it->second;
  return true;
}

void PathService::RegisterProvider(ProviderFunc provider, int key_start, int key_end) {
  if (!provider || key_start >= key_end)
    return;
  PathData& data = GetPathData();
  std::lock_guard<std::mutex> hold(data.lock);
  data.providers.push_back({provider, key_start, key_end});
}

ScopedPathOverride::ScopedPathOverride(int key, const FilePath& path)
    : key_(key) {
  // |previous_| exists only from here on.
  had_override_ = PathService::GetOverride(key, &previous_);
  PathService::Override(key, path);
}

// Overrides of the same key must end in reverse order: with B made inside A, B brings back A's
// path, then A the one before it.
ScopedPathOverride::~ScopedPathOverride() {
  if (had_override_)
    PathService::Override(key_, previous_);
  else
    PathService::RemoveOverride(key_);
}

}  // namespace base
