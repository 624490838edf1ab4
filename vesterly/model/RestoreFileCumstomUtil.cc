#include "model/RestoreFileCumstomUtil.h"

#include "base/memory/singleton.h"

// static
RestoreFileCumstomUtil* RestoreFileCumstomUtil::GetInstance() {
  return base::Singleton<RestoreFileCumstomUtil>::get();
}

RestoreFileCumstomUtil::RestoreFileCumstomUtil() = default;
RestoreFileCumstomUtil::~RestoreFileCumstomUtil() = default;
