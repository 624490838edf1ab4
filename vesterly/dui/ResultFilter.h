#ifndef VESTERLY_DUI_RESULTFILTER_H_
#define VESTERLY_DUI_RESULTFILTER_H_

#include <cstdint>
#include <vector>

#include "base/strings/string16.h"

class RecoverFileInfo;
class ResultTreeModel;
struct DateNodeData;
struct FolderNodeData;
struct TypeNodeData;

// How a found file is filed in the result trees, and the files a tree node
// stands for: the same rules count a file under a node and show it when the
// node is clicked.
namespace result_filter {

using FileList = std::vector<RecoverFileInfo*>;

// The extension under which the type tree files it (".unknow" for none).
base::string16 TreeExtension(const RecoverFileInfo& file);
// Its category, 1 to 6 (6 for an unknown extension).
int32_t TreeCategory(const RecoverFileInfo& file);
// Whether it has a creation time: a carved file has none (0), and is in no
// date group, whichever way it came (a scan or an imported result file).
bool HasCreationDate(const RecoverFileInfo& file);
// The calendar date of its creation time as stored (no zone conversion).
void CreationDate(const RecoverFileInfo& file, int32_t* year, int32_t* month, int32_t* day);
// The key of its volume in the folder tree; 0 without a volume name.
uint32_t VolumeKey(const RecoverFileInfo& file);

// Counts the file in the trees: by type, and except in a deep scan by
// creation date (when it has one) and, with a volume name and a parent
// folder, by folder.
void AddToTrees(ResultTreeModel* model, const RecoverFileInfo& file, bool deepScan);

// Appends, in the order of |source|, the files the node stands for.
void CollectFiles(const FileList& source, const TypeNodeData& node, FileList* out);
void CollectFiles(const FileList& source, const FolderNodeData& node, FileList* out);
void CollectFiles(const FileList& source, const DateNodeData& node, FileList* out);

}  // namespace result_filter

#endif  // VESTERLY_DUI_RESULTFILTER_H_
