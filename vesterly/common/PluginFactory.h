#ifndef COMMON_PLUGINFACTORY_H_
#define COMMON_PLUGINFACTORY_H_

#include "base/strings/string16.h"

namespace base {
template <typename T>
struct DefaultSingletonTraits;
}

namespace rf {
namespace plugin {

class PluginProtocol;

// Loads plug-in libraries into PluginProtocol objects. Process-wide.
class PluginFactory {
 public:
  static PluginFactory* GetInstance();

  // The loaded plug-in (owned by the caller), or null when the path is empty
  // or the library cannot be loaded.
  PluginProtocol* Create(const base::string16& path);

 private:
  friend struct base::DefaultSingletonTraits<PluginFactory>;
  PluginFactory() = default;
  ~PluginFactory() = default;
};

}  // namespace plugin
}  // namespace rf

#endif  // COMMON_PLUGINFACTORY_H_
