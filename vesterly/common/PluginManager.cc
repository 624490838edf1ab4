/*
 * Caches one plug-in object per path, creating it through the factory on first request and keeping
 * ownership until it is released.
 */
#include "common/PluginManager.h"

#include "base/memory/singleton.h"
#include "common/PluginFactory.h"
#include "common/PluginProtocol.h"

namespace rf {
namespace plugin {

PluginManager* PluginManager::GetInstance() {
  return base::Singleton<PluginManager>::get();
}

PluginManager::PluginManager() = default;

PluginManager::~PluginManager() {
  for (auto& entry : plugins_) delete entry.second;
}

PluginProtocol* PluginManager::GetPlugin(const base::string16& path) {
  PluginProtocol*& entry = plugins_[path];
  if (!entry) entry = PluginFactory::GetInstance()->Create(path);
  return entry;
}

void PluginManager::ReleasePlugin(const base::string16& path) {
  auto it = plugins_.find(path);
  if (it == plugins_.end() || !it->second) return;
  // Has to come before the delete, because the destructor does not free the library or clear the
  // entry slots.
  it->second->Unload();
  delete it->second;
  it->second = nullptr;
}

}  // namespace plugin
}  // namespace rf
