/*
 * Gives imports that differ in name or scan their own data-file objects, while the singleton
 * itself follows the last accepted name.
 */
#include "model/RestoreFileCumstomUtil.h"

#include "base/memory/singleton.h"
#include "model/RestoreFileUtil.h"

// static
RestoreFileCumstomUtil* RestoreFileCumstomUtil::GetInstance() {
  return base::Singleton<RestoreFileCumstomUtil>::get();
}

RestoreFileCumstomUtil::RestoreFileCumstomUtil() = default;
RestoreFileCumstomUtil::~RestoreFileCumstomUtil() = default;

const FileRecoverUtilBase* RestoreFileCumstomUtil::AddImportedFile(
    const base::string16& name, const ScanId* scanId) {
  // Names from a file never choose a path: only the program's own pattern.
  const base::string16 accepted =
      RestoreFileUtil::IsCacheFileName(name) ? name : base::string16();
  // A rejected name such as "rkdata007.dat" (the program writes "rkdata7.dat") leaves this object
  // on the previous file and continues below as an empty name.
  if (!accepted.empty()) {
    SetFileName(accepted);
    SetScanId(scanId);
  }
  std::lock_guard<std::mutex> hold(importedLock_);
  for (const auto& file : imported_) {
    ScanId id;
    const bool hasId = file->GetScanId(&id);
    if (file->GetName() == accepted && hasId == !!scanId && (!scanId || id == *scanId))
      return file.get();
  }
  auto file = std::make_unique<FileRecoverUtilBase>();
  file->SetScanId(scanId);
  if (!accepted.empty())
    file->SetFileName(accepted);
  // The list holds owning pointers, so objects handed out earlier keep their address when it
  // grows.
  imported_.push_back(std::move(file));
  return imported_.back().get();
}
