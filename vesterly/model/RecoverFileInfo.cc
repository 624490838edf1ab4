#include "model/RecoverFileInfo.h"

#include <memory>

#include "model/FileRecoverUtilBase.h"
#include "model/RestoreFileCumstomUtil.h"
#include "model/RestoreFileUtil.h"
#include "model/ScanCacheContent.h"

RecoverFileInfo::RecoverFileInfo()
    : dataSource(0),
      creationTime(0),
      changeTime(0),
      lastWriteTime(0),
      lastAccessTime(0),
      allocatedSize(0),
      dataSize(0),
      fileAttributes(0),
      curDirectoryFileReferenceNumber(-1),
      zipedDataSize(0),
      fileIndex(kNoFileIndex) {}

RecoverFileInfo::~RecoverFileInfo() = default;

bool RecoverFileInfo::GetData(ByteBuffer* out) const {
  if (!out || zipedDataSize <= 0 || dataSize <= 0 || fileIndex == kNoFileIndex)
    return false;
  // A stored length is a 32-bit count; anything larger was never stored.
  if (zipedDataSize > int64_t{0xFFFFFFFF}) return false;
  FileRecoverUtilBase* source =
      dataSource == 1 ? static_cast<FileRecoverUtilBase*>(
                            RestoreFileCumstomUtil::GetInstance())
                      : RestoreFileUtil::GetInstance();
  if (!source) return false;
  uint32_t length = static_cast<uint32_t>(zipedDataSize);
  std::unique_ptr<uint8_t[]> bytes = source->ReadBlob(fileIndex, length);
  if (!bytes) return false;
  return DecryptBlob(bytes.get(), length, out) != -1;
}
