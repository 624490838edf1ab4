#ifndef COMMON_PLUGINMANAGER_H_
#define COMMON_PLUGINMANAGER_H_

#include <map>

#include "base/strings/string16.h"

namespace base {
template <typename T>
struct DefaultSingletonTraits;
}

namespace rf {
namespace plugin {

class PluginProtocol;

// Process-wide registry from library path to loaded plug-in.
class PluginManager {
 public:
  static PluginManager* GetInstance();

  // The plug-in of |path|, loaded on first use; null when it cannot be loaded
  // (a later call tries again).
  PluginProtocol* GetPlugin(const base::string16& path);
  // Frees the library and deletes its object; the entry stays, empty.
  void ReleasePlugin(const base::string16& path);

 private:
  friend struct base::DefaultSingletonTraits<PluginManager>;
  PluginManager();
  // Deletes the objects still held without freeing their libraries.
  ~PluginManager();

  std::map<base::string16, PluginProtocol*> plugins_;
};

}  // namespace plugin
}  // namespace rf

#endif  // COMMON_PLUGINMANAGER_H_
