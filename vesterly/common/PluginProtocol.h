#ifndef COMMON_PLUGINPROTOCOL_H_
#define COMMON_PLUGINPROTOCOL_H_

#include "base/strings/string16.h"

namespace rf {
namespace plugin {

// One loaded plug-in library.
class PluginProtocol {
 public:
  explicit PluginProtocol(const base::string16& path);
  // Leaves the library loaded (see Unload).
  virtual ~PluginProtocol();
  PluginProtocol(const PluginProtocol&) = delete;
  PluginProtocol& operator=(const PluginProtocol&) = delete;

  // Loads the library and points the entry slots at its exports.
  // 0 on success, -1 for an empty path or a library that cannot be loaded.
  int Load();
  // Frees the library when one is loaded; entry slots that point into it are cleared.
  void Unload();

  void* module() const { return module_; }
  const base::string16& path() const { return path_; }

 private:
  void* module_;
  base::string16 path_;
};

}  // namespace plugin
}  // namespace rf

#endif  // COMMON_PLUGINPROTOCOL_H_
