#ifndef VESTERLY_DUI_RESULTTREEMODEL_H_
#define VESTERLY_DUI_RESULTTREEMODEL_H_

#include <cstdint>
#include <deque>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "base/strings/string16.h"
#include "dui/KUIMulStatusTree.h"
#include "model/RecoverFileInfo.h"

namespace uibase {
class CImageList;
}

// Item data of the type tree's nodes.
struct TypeNodeData {
  int32_t kind;      // 0 root, 1 category, 2 extension
  int32_t category;  // 1 pictures .. 6 other; 0 for the root
  base::string16 name;
  int32_t count;
  // Whether a file of this category and extension belongs under the node:
  // the same rule that counted it (extensions compared ignoring case).
  bool Matches(int32_t fileCategory, const base::string16& ext) const;
};

// Item data of the date tree's nodes.
struct DateNodeData {
  int32_t kind;  // 6 root, 7 year, 8 day
  int32_t year;  // 291 for the root
  int32_t month;
  int32_t day;
  int32_t count;
  bool Matches(int32_t fileYear, int32_t fileMonth, int32_t fileDay) const;
};

// Item data of the folder tree's nodes.
struct FolderNodeData {
  int32_t kind;        // 3 a volume (its root folder), 4 a folder met before its own entry, 5 a folder
  uint32_t volumeKey;  // the volume the folder lies on
  uint64_t reference;  // the folder's own record (32 bits, not widened with a sign)
  // Whether a file of that volume whose parent directory has that reference
  // lies directly in this folder.
  bool Matches(uint32_t fileVolumeKey, int64_t parentReference) const;
};

// Builds and labels the nodes of the three result trees (by type with
// counts, by date with counts, by folder) as found files are added. Nodes
// are found through maps keyed by what they stand for; their item data
// records belong to the model and live until the next reset.
class ResultTreeModel {
 public:
  static constexpr int32_t kRootYear = 291;
  static constexpr uint32_t kRootRecord = 5;

  ResultTreeModel();
  ~ResultTreeModel();
  ResultTreeModel(const ResultTreeModel&) = delete;
  ResultTreeModel& operator=(const ResultTreeModel&) = delete;

  void InitTypeTree(KUIMulStatusTree* tree);
  void InitDateTree(KUIMulStatusTree* tree);
  void SetFolderTree(KUIMulStatusTree* tree) { folderTree_ = tree; }
  // Back to two roots with zero counts and an empty folder tree.
  void Reset();

  // One found file each.
  void AddType(int32_t category, const base::string16& ext);
  void AddDate(int32_t year, int32_t month, int32_t day);
  // |chain| runs from the volume's root down to the file's folder.
  void AddFolder(uint32_t volumeKey, const base::string16& volumeName,
                 const std::vector<PathChainEntry>& chain);

  // Nodes by key (null when absent).
  HTREEITEM TypeRoot() const { return typeRoot_; }
  HTREEITEM DateRoot() const { return dateRoot_; }
  HTREEITEM FindCategory(int32_t category) const;
  HTREEITEM FindExtension(int32_t category, const base::string16& ext) const;
  HTREEITEM FindYear(int32_t year) const;
  HTREEITEM FindDay(int32_t year, int32_t month, int32_t day) const;
  HTREEITEM FindVolume(uint32_t volumeKey) const;
  HTREEITEM FindFolder(uint32_t volumeKey, uint32_t record) const;

  // The category label of a node ("图片(3)").
  static base::string16 CategoryLabel(int32_t category, const base::string16& name, int32_t count);

 private:
  void UpdateTypeCount(HTREEITEM item, bool categoryLabel);
  void UpdateDateCount(HTREEITEM item, bool dayLabel);
  HTREEITEM AddTypeNode(HTREEITEM parent, int32_t kind, int32_t category,
                        const base::string16& text, const base::string16& name, int image);
  HTREEITEM AddDayNode(HTREEITEM yearNode, int32_t year, int32_t month, int32_t day);
  HTREEITEM AddFolderNode(HTREEITEM parent, const base::string16& text, int32_t kind,
                          uint32_t volumeKey, uint32_t record);

  KUIMulStatusTree* typeTree_ = nullptr;
  HTREEITEM typeRoot_ = nullptr;
  std::map<int32_t, HTREEITEM> categories_;
  std::map<std::pair<int32_t, base::string16>, HTREEITEM> extensions_;
  KUIMulStatusTree* dateTree_ = nullptr;
  std::map<int32_t, HTREEITEM> years_;
  std::map<std::tuple<int32_t, int32_t, int32_t>, HTREEITEM> days_;
  HTREEITEM dateRoot_ = nullptr;
  KUIMulStatusTree* folderTree_ = nullptr;
  std::map<uint32_t, HTREEITEM> volumes_;
  std::map<std::pair<uint32_t, uint32_t>, HTREEITEM> folders_;
  std::deque<TypeNodeData> typeData_;
  std::deque<DateNodeData> dateData_;
  std::deque<FolderNodeData> folderData_;
};

// The trees' icons, 16 x 16 (index 0 type root, 1 other, 2 music and video,
// 3 pictures, 4 documents, 5 archives, 6 volumes and folders, 7 dates);
// made once per process, empty without the resource module.
uibase::CImageList* LoadTreeImageList();

#endif  // VESTERLY_DUI_RESULTTREEMODEL_H_
