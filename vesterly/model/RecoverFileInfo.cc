/*
 * Describes one found file and reads its stored content back from a data file. GetData and
 * GetDataRange both go through ReadData, which checks the record's own fields, then picks the data
 * file and lets ReadDecryptedContent feed the sink. A new record has no stored offset, so reads
 * fail until fileIndex and both sizes are filled in.
 */
#include "model/RecoverFileInfo.h"

#include <cstdint>

#include "common/byte_buffer.h"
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
      fileIndex(kNoFileIndex),
      recordId(0),
      contentError(ContentError::kNone),
      dataFile(nullptr) {}

RecoverFileInfo::~RecoverFileInfo() = default;

bool RecoverFileInfo::GetData(ByteBuffer* out) const {
  return GetDataRange(0, UINT64_MAX, out);
}

bool RecoverFileInfo::GetDataRange(uint64_t offset, uint64_t length,
                                   ByteBuffer* out) const {
  if (!out)
    return false;
  // Pieces reach the buffer before the whole read is known to succeed, so its old size is restored
  // on failure or exception: one that held 100 bytes is cut back to 100.
  const uint64_t before = out->Size();
  bool ok = false;
  try {
    ok = ReadData(offset, length, [out](const uint8_t* bytes, size_t count) {
      return out->Append(bytes, count);
    });
  } catch (...) {
    out->Truncate(before);
    throw;
  }
  if (!ok)
    out->Truncate(before);
  return ok;
}

bool RecoverFileInfo::ReadData(uint64_t offset, uint64_t length,
                               const std::function<bool(const uint8_t*, size_t)>& sink,
                               ContentError* why) const {
  ContentError unused;
  if (!why)
    why = &unused;
  *why = MissingContent();
  if (*why != ContentError::kNone)
    return false;
  // The stored content is the whole file: a record whose stored length is
  // not its size does not describe that content.
  if (zipedDataSize <= 0 || dataSize <= 0 || zipedDataSize != dataSize) {
    *why = ContentError::kSizesDisagree;
    // Also reached for an empty file and for negative sizes, which the cast to unsigned below
    // would turn into huge lengths.
    return false;
  }
  const FileRecoverUtilBase* source = GetDataFile();
  if (!source) {
    *why = ContentError::kNoDataFile;
    return false;
  }
  *why = ReadDecryptedContent(*source, fileIndex, static_cast<uint64_t>(zipedDataSize),
                              {fileFullPath, fileName}, recordId, offset, length, sink);
  return *why == ContentError::kNone;
}

ContentError RecoverFileInfo::MissingContent() const {
  // A stored offset wins over contentError, so that reason shows only while fileIndex is negative.
  if (fileIndex >= 0)
    return ContentError::kNone;
  return contentError != ContentError::kNone ? contentError : ContentError::kNotStored;
}

const FileRecoverUtilBase* RecoverFileInfo::GetDataFile() const {
  // A dataFile set on a record that is not imported is ignored.
  if (dataSource != 1)
    return RestoreFileUtil::GetInstance();
  if (dataFile)
    return dataFile;
  return RestoreFileCumstomUtil::GetInstance();
}
