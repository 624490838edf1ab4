/*
 * Decodes a subclass's data file from the program folder into the content held here, and lets the
 * subclass parse it only after a payload was read.
 */
#include "common/BaseDatastreamResource.h"

#include "base/files/file_path.h"
#include "common/DatLibFile.h"
#include "Profile/ProfileService.h"

BaseDatastreamResource::BaseDatastreamResource() : loaded_(false) {}

BaseDatastreamResource::~BaseDatastreamResource() = default;

bool BaseDatastreamResource::Load() {
  if (!ReadDataFile()) return false;
  return Parse();
}

base::string16 BaseDatastreamResource::GetFileName() { return base::string16(); }

char* BaseDatastreamResource::GetData() { return content_.payload(); }

bool BaseDatastreamResource::ReadDataFile() {
  base::FilePath path = ProfileService::GetInstance()->GetProgramFolder().Append(
      base::FilePath::FromUTF16(GetFileName()));
  // The decoder drops the old payload first, so a failed reload leaves none.
  loaded_ = DatLibDecodeFile(path, &content_) && content_.payload() != nullptr;
  return loaded_;
}
