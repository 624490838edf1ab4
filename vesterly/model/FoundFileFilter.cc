/*
 * Completes the record of a found file and tests it against the file type and the scope chosen for
 * a scan. CompleteFoundFile comes first: the type test needs the extension without its dot, and
 * the recycle bin scope uses the partition name to shorten the path.
 */
#include "model/FoundFileFilter.h"

#include "base/files/file_path.h"
#include "base/path_service.h"
#include "dui/ScanParams.h"
#include "model/FileExtensionManager.h"
#include "model/PartitionerManager.h"
#include "model/RecoverFileInfo.h"
#include "model/VolumePathMapping.h"
#include "platform/special_folders.h"

namespace {

// Folds a to z only; other letters, such as é, must match exactly.
base::char16 FoldCase(base::char16 c) {
  return (c >= u'a' && c <= u'z') ? static_cast<base::char16>(c - u'a' + u'A') : c;
}

// An empty prefix matches every text, so callers rule it out beforehand.
bool StartsWithNoCase(base::StringPiece16 text, base::StringPiece16 prefix) {
  if (prefix.size() > text.size())
    return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (FoldCase(text[i]) != FoldCase(prefix[i]))
      return false;
  }
  return true;
}

// The desktop folder |key| in the volume form ("C:\Users\me\Desktop"), or
// empty when it cannot be looked up or lies on no volume.
base::string16 DesktopInVolumeForm(int key) {
  plat::RegisterSpecialFolderProvider();
  base::FilePath folder;
  if (!base::PathService::Get(key, &folder) || folder.empty())
    return base::string16();
  return ToVolumePath(folder);
}

}  // namespace

void CompleteFoundFile(PartitionerInfo* volume, RecoverFileInfo* file) {
  if (!file)
    return;
  if (volume) {
    file->partitionName = volume->GetName();
    file->fileFullPath = FolderShownOnVolume(volume, file->fileFullPath);
  }
  if (!file->fileExt.empty()) {
    // Cuts at the first dot: ".jpg" becomes "jpg" and ".tar.gz" becomes "tar.gz". An extension
    // without a dot stays as it is.
    size_t dot = file->fileExt.find(u'.');
    if (dot != base::string16::npos)
      file->fileExt = file->fileExt.substr(dot + 1);
  }
}

bool MatchesFileTypeOf(const ScanParams& params, const RecoverFileInfo& file) {
  int type = params.fileType;
  if (type == 0)
    return true;
  if (type < 1 || type > 6)
    return false;
  FileExtensionManager* table = FileExtensionManager::GetInstance();
  // Type 6 takes what the table does not know, an empty extension included. Without a table it
  // accepts every file, while types 1 to 5 accept none.
  if (type == 6)
    return !table || table->IsOtherExtension(file.fileExt);
  return table && table->GetCategory(file.fileExt) == type;
}

bool MatchesScopeOf(const ScanParams& params, const RecoverFileInfo& file) {
  switch (params.scope) {
    case 0:
      return true;
    case 1:
      return IsUnderDesktop(file.fileFullPath);
    case 2: {
      base::StringPiece16 path = file.fileFullPath;
      base::string16 root = file.partitionName.empty() ? base::string16()
                                                       : file.partitionName + u"\\";
      // IsUnderRecycleBin compares from the start of the path, so the volume must go first: with
      // partition "C:", "C:\$RECYCLE.BIN\a" becomes "$RECYCLE.BIN\a". A path without that root is
      // tested unchanged.
      if (!root.empty() && StartsWithNoCase(path, root))
        path.remove_prefix(root.size());
      return IsUnderRecycleBin(base::string16(path));
    }
    default:
      return false;
  }
}

bool IsUnderDesktop(const base::string16& path) {
  if (path.empty())
    return false;
  // Either folder may be missing (most systems have no desktop for all
  // users); only one that exists can match.
  base::string16 common = DesktopInVolumeForm(plat::DIR_COMMON_DESKTOP);
  if (!common.empty() && StartsWithNoCase(path, common))
    return true;
  base::string16 user = DesktopInVolumeForm(plat::DIR_USER_DESKTOP);
  return !user.empty() && StartsWithNoCase(path, user);
}

// Expects a path relative to the volume root; a folder of that name deeper down, as in
// "docs\RECYCLER", does not match.
bool IsUnderRecycleBin(const base::string16& path) {
  if (path.empty())
    return false;
  static constexpr base::StringPiece16 kFolders[] = {u"$RECYCLE.BIN", u"RECYCLED",
                                                     u"RECYCLER"};
  for (base::StringPiece16 folder : kFolders) {
    if (StartsWithNoCase(path, folder))
      return true;
  }
  return false;
}
