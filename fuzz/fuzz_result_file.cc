// Result files: the XML of an import (inside a well-formed container), every
// number range-checked, names from the file never choosing a path, and an
// export of what was imported read back the same.
#include <stdlib.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/DatLibEncodeFileParam.h"
#include "common/DatLibFile.h"
#include "fuzz/fuzz_support.h"
#include "model/FileRecoverUtilBase.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileUtil.h"
#include "model/ScanResultFile.h"
#include "model/ScanResultStore.h"
#include "Profile/ProfileService.h"

namespace {

struct Imported {
  PartitionerInfo* volume;
  std::unique_ptr<RecoverFileInfo> file;
};

std::vector<Imported> Import(const base::FilePath& path, bool* ok) {
  std::vector<Imported> files;
  *ok = ReadScanResultFile(path, [&files](PartitionerInfo* volume, RecoverFileInfo* file) {
    files.push_back({volume, std::unique_ptr<RecoverFileInfo>(file)});
  });
  return files;
}

void CheckRanges(const RecoverFileInfo& file, const base::FilePath& cacheFolder) {
  FUZZ_CHECK(file.dataSource == 1);
  FUZZ_CHECK(file.fileIndex == -1 ||
             file.fileIndex >= static_cast<int64_t>(FileRecoverUtilBase::kHeaderSize));
  FUZZ_CHECK(file.allocatedSize >= 0 && file.dataSize >= 0);
  FUZZ_CHECK(file.zipedDataSize >= 0 && file.zipedDataSize <= 0xFFFFFFFFll);
  FUZZ_CHECK(file.curDirectoryFileReferenceNumber >= -1 &&
             file.curDirectoryFileReferenceNumber <= 0xFFFFFFFFll);
  // A file is listed with a content, or without one and why.
  FUZZ_CHECK(file.fileIndex == -1 || file.contentError == ContentError::kNone);
  const FileRecoverUtilBase* data = file.GetDataFile();
  FUZZ_CHECK(data != nullptr);
  const base::string16 name = data->GetName();
  if (name.empty()) {
    FUZZ_CHECK(file.fileIndex == -1);
    FUZZ_CHECK(data->GetFilePath().empty());
  } else {
    FUZZ_CHECK(RestoreFileUtil::IsCacheFileName(name));
    FUZZ_CHECK(data->GetFilePath().DirName() == cacheFolder);
  }
}

bool SameNumbers(const RecoverFileInfo& a, const RecoverFileInfo& b) {
  return a.fileIndex == b.fileIndex && a.creationTime == b.creationTime &&
         a.changeTime == b.changeTime && a.lastWriteTime == b.lastWriteTime &&
         a.lastAccessTime == b.lastAccessTime && a.allocatedSize == b.allocatedSize &&
         a.dataSize == b.dataSize && a.fileAttributes == b.fileAttributes &&
         a.zipedDataSize == b.zipedDataSize && a.recordId == b.recordId &&
         a.curDirectoryFileReferenceNumber == b.curDirectoryFileReferenceNumber;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::FilePath& dir = fuzz::WorkDir();
  static bool ready = false;
  if (!ready) {
    // The scan cache folder of a user of this run.
    setenv("HOME", dir.value().c_str(), 1);
    setenv("XDG_DATA_HOME", dir.Append(std::string_view("data")).value().c_str(), 1);
    setenv("XDG_STATE_HOME", dir.Append(std::string_view("state")).value().c_str(), 1);
    ProfileService::GetInstance()->Init();
    ready = true;
  }
  const base::FilePath cacheFolder = ProfileService::GetInstance()->GetCacheFolder();
  FUZZ_CHECK(!cacheFolder.empty());

  // The input is the payload of a container that passes its checks.
  DatLibWriteRecord record;
  record.wordB = 1;
  record.wordC = 1;
  record.payload = reinterpret_cast<const char*>(data);
  record.length = static_cast<uint32_t>(size);
  record.key = 0x6B;
  const base::FilePath path = dir.Append(std::string_view("input.KZT"));
  FUZZ_CHECK(DatLibEncodeFile(path, record));

  bool ok = false;
  std::vector<Imported> files = Import(path, &ok);
  FUZZ_CHECK(ok || files.empty());
  for (const Imported& i : files) {
    FUZZ_CHECK(i.volume != nullptr);
    FUZZ_CHECK(i.file->partitionName == i.volume->GetRootPath());
    FUZZ_CHECK(!i.file->fileName.empty());  // items without a name are dropped
    CheckRanges(*i.file, cacheFolder);
  }
  if (!ok)
    return 0;

  // Exported and imported again, every file keeps its numbers.
  ScanResultStore* store = ScanResultStore::GetInstance();
  store->Clear();
  for (const Imported& i : files)
    store->AddFile(i.volume, i.file.get());
  const base::FilePath again = dir.Append(std::string_view("again.KZT"));
  FUZZ_CHECK(WriteScanResultFile(again));
  store->Clear();
  std::vector<Imported> reread = Import(again, &ok);
  FUZZ_CHECK(ok);
  FUZZ_CHECK(reread.size() == files.size());
  // The store orders volumes by address: match each file by its numbers. (A
  // NUL in a text is written as U+FFFD.)
  std::vector<bool> used(reread.size(), false);
  for (const Imported& i : files) {
    bool found = false;
    for (size_t k = 0; k < reread.size() && !found; ++k) {
      if (!used[k] && SameNumbers(*i.file, *reread[k].file) &&
          i.file->GetDataFile()->GetName() == reread[k].file->GetDataFile()->GetName() &&
          (i.volume->GetName().find(u'\0') != base::string16::npos ||
           i.volume->GetName() == reread[k].volume->GetName())) {
        used[k] = found = true;
      }
    }
    FUZZ_CHECK(found);
  }
  return 0;
}
