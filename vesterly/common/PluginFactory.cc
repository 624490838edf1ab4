/*
 * Builds a plug-in object for a path and hands it over only once its library has loaded; after a
 * failed load the object is deleted.
 */
#include "common/PluginFactory.h"

#include "base/memory/singleton.h"
#include "common/PluginProtocol.h"

namespace rf {
namespace plugin {

PluginFactory* PluginFactory::GetInstance() {
  return base::Singleton<PluginFactory>::get();
}

PluginProtocol* PluginFactory::Create(const base::string16& path) {
  PluginProtocol* plugin = new PluginProtocol(path);
  if (plugin->Load() == 0) return plugin;
  delete plugin;
  return nullptr;
}

}  // namespace plugin
}  // namespace rf
