/*
 * Derives the extension, category, creation date and volume key of a found file and uses them in
 * two directions. AddToTrees hands them to the tree model, which counts the file. The CollectFiles
 * overloads compute them again and test them against a node. The functions keep no state, so
 * counts and filter results agree only while both sides go through the same helpers.
 */
#include "dui/ResultFilter.h"

#include "base/time/time.h"
#include "common/string_hash.h"
#include "dui/ResultTreeModel.h"
#include "model/FileExtensionManager.h"
#include "model/RecoverFileInfo.h"

namespace result_filter {

base::string16 TreeExtension(const RecoverFileInfo& file) {
  return file.fileExt.empty() ? base::string16(u".unknow") : file.fileExt;
}

int32_t TreeCategory(const RecoverFileInfo& file) {
  // A file without an extension is looked up as ".unknow"; the answer -1 becomes category 6.
  const int category = FileExtensionManager::GetInstance()->GetCategory(TreeExtension(file));
  return category == -1 ? 6 : category;
}

bool HasCreationDate(const RecoverFileInfo& file) {
  return file.creationTime != 0;
}

void CreationDate(const RecoverFileInfo& file, int32_t* year, int32_t* month, int32_t* day) {
  base::Time::Exploded when;
  base::Time::FromFileTime(file.creationTime).UTCExplode(&when);
  *year = when.year;
  *month = when.month;
  *day = when.day_of_month;
}

uint32_t VolumeKey(const RecoverFileInfo& file) {
  return file.partitionName.empty() ? 0 : static_cast<uint32_t>(APHash(file.partitionName));
}

void AddToTrees(ResultTreeModel* model, const RecoverFileInfo& file, bool deepScan) {
  model->AddType(TreeCategory(file), TreeExtension(file));
  if (deepScan)
    return;
  if (HasCreationDate(file)) {
    int32_t year, month, day;
    CreationDate(file, &year, &month, &day);
    model->AddDate(year, month, day);
  }
  const uint32_t key = VolumeKey(file);
  // A parent reference of -1 stands for no folder, and key 0 for no volume name.
  if (key != 0 && file.curDirectoryFileReferenceNumber != -1)
    model->AddFolder(key, file.partitionName, file.pathChain);
}

void CollectFiles(const FileList& source, const TypeNodeData& node, FileList* out) {
  for (RecoverFileInfo* file : source) {
    if (file && node.Matches(TreeCategory(*file), TreeExtension(*file)))
      out->push_back(file);
  }
}

void CollectFiles(const FileList& source, const FolderNodeData& node, FileList* out) {
  for (RecoverFileInfo* file : source) {
    // Only the direct parent is compared, so files in subfolders are left out.
    if (file && node.Matches(VolumeKey(*file), file->curDirectoryFileReferenceNumber))
      out->push_back(file);
  }
}

void CollectFiles(const FileList& source, const DateNodeData& node, FileList* out) {
  int32_t year, month, day;
  for (RecoverFileInfo* file : source) {
    // The root date node matches every date, so without this test it would also return undated
    // files, which AddToTrees did not count there.
    if (!file || !HasCreationDate(*file))
      continue;
    CreationDate(*file, &year, &month, &day);
    if (node.Matches(year, month, day))
      out->push_back(file);
  }
}

}  // namespace result_filter
