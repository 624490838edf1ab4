#include "model/FileSystemModelerFactory.h"

#include <memory>

#include "model/BaseFileSystemModeler.h"
#include "model/DeepFileSystemModeler.h"
#include "model/ExfatFileSystemModeler.h"
#include "model/FatFileSystemModeler.h"
#include "model/NtfsFileSystemModeler.h"
#include "model/PartitionerManager.h"
#include "platform/storage/device_io.h"

AbstractFileSystemModeler* CreateFileSystemModeler(PartitionerInfo* volume) {
  if (!volume) return new BaseFileSystemModeler(plat::INVALID_HANDLE_VALUE);

  plat::HANDLE handle =
      plat::CreateFile(u"\\\\.\\" + volume->GetName(), plat::kGenericRead,
                       plat::kFileShareRead | plat::kFileShareWrite);
  if (handle == plat::INVALID_HANDLE_VALUE) return nullptr;

  std::unique_ptr<BaseFileSystemModeler> reader;
  switch (volume->GetFileSystemType()) {
    case kFileSystemNtfs:
      reader = std::make_unique<NtfsFileSystemModeler>(handle);
      break;
    case 1:
    case 2:
    case kFileSystemFat:
      reader = std::make_unique<FatFileSystemModeler>(handle);
      break;
    case kFileSystemExFat:
      reader = std::make_unique<ExfatFileSystemModeler>(handle);
      break;
    default:
      plat::CloseHandle(handle);
      return nullptr;
  }
  // The reader owns the handle now; deleting it closes the handle. A reader
  // that fails to open is closed too, so that it leaves no cache behind.
  if (!reader->Open()) {
    reader->Close();
    return nullptr;
  }
  return reader.release();
}

AbstractFileSystemModeler* CreateModeler(int mode, PartitionerInfo* volume) {
  if (mode == 1) {
    // A reader whose engine cannot be loaded still comes back; its scan
    // reports nothing.
    auto* reader = new DeepFileSystemModeler(volume);
    reader->Open();
    return reader;
  }
  return CreateFileSystemModeler(volume);
}
