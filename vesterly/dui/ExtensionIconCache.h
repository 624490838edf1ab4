#ifndef VESTERLY_DUI_EXTENSIONICONCACHE_H_
#define VESTERLY_DUI_EXTENSIONICONCACHE_H_

#include <cstddef>
#include <map>

#include "base/strings/string16.h"

typedef struct _cairo_surface cairo_surface_t;

// The small type icons of the result list's rows (GetExtensionIcon), looked
// up once per extension and shared between rows.
class ExtensionIconCache {
 public:
  // More extensions than this start the cache afresh.
  static constexpr size_t kMaxIcons = 256;

  ExtensionIconCache() = default;
  ~ExtensionIconCache();
  ExtensionIconCache(const ExtensionIconCache&) = delete;
  ExtensionIconCache& operator=(const ExtensionIconCache&) = delete;

  // A new reference to the icon of files with the extension |ext| (no dot;
  // that of ".tmp" when empty), which the caller releases; null when no
  // icon can be made.
  cairo_surface_t* Get(const base::string16& ext);
  void Clear();
  size_t size() const { return icons_.size(); }

 private:
  std::map<base::string16, cairo_surface_t*> icons_;
};

#endif  // VESTERLY_DUI_EXTENSIONICONCACHE_H_
