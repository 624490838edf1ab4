/*
 * Keeps one cairo surface per lower-cased extension and gives each caller a reference of its own;
 * an extension without an icon is remembered as null.
 */
#include "dui/ExtensionIconCache.h"

#include <cairo.h>

#include "common/shell_icons.h"
#include "common/string_util.h"

ExtensionIconCache::~ExtensionIconCache() { Clear(); }

cairo_surface_t* ExtensionIconCache::Get(const base::string16& ext) {
  const base::string16 key = ext.empty() ? base::string16(u"tmp") : ToLowerCopy(ext);
  auto it = icons_.find(key);
  if (it == icons_.end()) {
    // Only the map's references go; surfaces that callers still hold stay valid.
    if (icons_.size() >= kMaxIcons) Clear();
    it = icons_.emplace(key, GetExtensionIcon(u"." + key)).first;
  }
  return it->second ? cairo_surface_reference(it->second) : nullptr;
}

void ExtensionIconCache::Clear() {
  for (auto& [ext, icon] : icons_)
    if (icon) cairo_surface_destroy(icon);
  icons_.clear();
}
