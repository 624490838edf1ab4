#ifndef UIBASE_SKIN_RESOURCES_H_
#define UIBASE_SKIN_RESOURCES_H_

#include <string>

#include "base/strings/string16.h"

namespace uibase {

// Where layouts and pictures come from: a zip archive held in memory (the
// program's skin resource) or a folder (tests and the gallery). Names are
// relative, with '/' or '\', looked up exactly and then ignoring case.
class SkinResources {
 public:
  // Copies nothing: the bytes must stay valid while they are in use.
  static bool UseZip(const void* data, size_t size);
  static void UseFolder(const std::string& folder);
  static void Reset();
  static bool Read(const base::string16& name, std::string* bytes);
  static bool Read(const std::string& name, std::string* bytes);
};

}  // namespace uibase

#endif  // UIBASE_SKIN_RESOURCES_H_
