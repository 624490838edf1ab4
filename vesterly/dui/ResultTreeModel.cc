/*
 * Builds the type, date and folder trees as files arrive one at a time. Each item's data is the
 * address of an entry kept in this model, so the containers of entries must not move them as they
 * grow. Maps from category, extension, year, day, volume and folder to tree items let the Add
 * methods reuse a node instead of making a second one. In the type and date trees the entry also
 * holds the count from which the label is rewritten. AddType and AddDate do nothing until
 * InitTypeTree and InitDateTree have made a root.
 */
#include "dui/ResultTreeModel.h"

#include <cairo.h>

#include "base/strings/string_number_conversions.h"
#include "common/resource_bitmap.h"
#include "common/string_util.h"
#include "platform/module_resource.h"
#include "uibase/image_list.h"

namespace {

// Positions in the trees' image list, which therefore depend on the order of its pictures.
constexpr int kTypeRootImage = 0;
constexpr int kFolderImage = 6;
constexpr int kDateImage = 7;

const char16_t* CategoryName(int32_t category) {
  switch (category) {
    case 1: return u"图片";
    case 2: return u"音乐";
    case 3: return u"文档";
    case 4: return u"视频";
    case 5: return u"压缩";
    case 6: return u"其他";
    // Null sends CategoryLabel to the node's own name; the root, category 0, gets its label this
    // way.
    default: return nullptr;
  }
}

int CategoryImage(int32_t category) {
  switch (category) {
    case 1: return 3;
    case 2:
    case 4: return 2;
    case 3: return 4;
    case 5: return 5;
    default: return 1;
  }
}

base::string16 Counted(const base::string16& name, int32_t count) {
  return name + u"(" + base::NumberToString16(count) + u")";
}

base::string16 DayText(int32_t month, int32_t day) {
  return base::NumberToString16(month) + u"月" + base::NumberToString16(day) + u"日";
}

}  // namespace

// Kind 0 is the root, 1 a category and 2 an extension within a category. Case is ignored in the
// extension, as it is in the keys of extensions_, so a click returns the files that were counted
// under the node.
bool TypeNodeData::Matches(int32_t fileCategory, const base::string16& ext) const {
  switch (kind) {
    case 0: return true;
    case 1: return fileCategory == category;
    case 2: return fileCategory == category && StringCompareNoCase(ext, name) == 0;
    default: return false;
  }
}

// Kind 6 is the root, 7 a year and 8 a single day. The root accepts any date, so callers must drop
// undated files first.
bool DateNodeData::Matches(int32_t fileYear, int32_t fileMonth, int32_t fileDay) const {
  switch (kind) {
    case 6: return true;
    case 7: return fileYear == year;
    case 8: return fileYear == year && fileMonth == month && fileDay == day;
    default: return false;
  }
}

// For example, the reference 0x0005000000000026 is compared as 0x26, record 38. The volume must
// match as well, since record numbers repeat from one volume to another.
bool FolderNodeData::Matches(uint32_t fileVolumeKey, int64_t parentReference) const {
  // The low 32 bits of a parent reference are the folder's record number.
  return fileVolumeKey == volumeKey &&
         (static_cast<uint64_t>(parentReference) & 0xFFFFFFFFu) == reference;
}

ResultTreeModel::ResultTreeModel() = default;
ResultTreeModel::~ResultTreeModel() = default;

base::string16 ResultTreeModel::CategoryLabel(int32_t category, const base::string16& name,
                                              int32_t count) {
  const char16_t* fixed = CategoryName(category);
  return Counted(fixed ? base::string16(fixed) : name, count);
}

void ResultTreeModel::InitTypeTree(KUIMulStatusTree* tree) {
  typeTree_ = tree;
  if (!tree)
    return;
  typeRoot_ = AddTypeNode(nullptr, 0, 0, u"全部分类(0)", u"全部分类", kTypeRootImage);
  tree->Expand(typeRoot_, true);
}

void ResultTreeModel::InitDateTree(KUIMulStatusTree* tree) {
  dateTree_ = tree;
  if (!tree)
    return;
  dateRoot_ = tree->InsertItem(u"所有时间(0)", kDateImage, kDateImage, nullptr, nullptr);
  dateData_.push_back(DateNodeData{6, kRootYear, 0, 0, 0});
  tree->SetItemData(dateRoot_, reinterpret_cast<uibase::LPARAM>(&dateData_.back()));
  tree->Expand(dateRoot_, true);
}

// Empties the trees and starts them again for new results. Items are deleted before the entries
// they point to, and the maps are cleared because their items are gone. The type and date roots go
// too and are made anew by the Init methods; the folder tree has no common root and simply stays
// empty.
void ResultTreeModel::Reset() {
  if (typeTree_) {
    typeTree_->DeleteAllItems();
    categories_.clear();
    extensions_.clear();
    typeData_.clear();
    InitTypeTree(typeTree_);
  }
  if (dateTree_) {
    dateTree_->DeleteAllItems();
    years_.clear();
    days_.clear();
    dateData_.clear();
    InitDateTree(dateTree_);
  }
  if (folderTree_) {
    folderTree_->DeleteAllItems();
    volumes_.clear();
    folders_.clear();
    folderData_.clear();
  }
}

HTREEITEM ResultTreeModel::AddTypeNode(HTREEITEM parent, int32_t kind, int32_t category,
                                       const base::string16& text, const base::string16& name,
                                       int image) {
  HTREEITEM item = typeTree_->InsertItem(text, image, image, parent, nullptr);
  // An entry is stored only for an item that was really inserted; a failed insert returns null and
  // leaves no entry behind.
  if (item) {
    typeData_.push_back(TypeNodeData{kind, category, name, 0});
    typeTree_->SetItemData(item, reinterpret_cast<uibase::LPARAM>(&typeData_.back()));
  }
  return item;
}

void ResultTreeModel::UpdateTypeCount(HTREEITEM item, bool categoryLabel) {
  auto* data = reinterpret_cast<TypeNodeData*>(typeTree_->GetItemData(item));
  if (!data)
    return;
  // The count lives in the entry and the whole label is built again from it: 图片(4) becomes 图片(5).
  ++data->count;
  typeTree_->SetItemText(item, categoryLabel ? CategoryLabel(data->category, data->name, data->count)
                                             : Counted(data->name, data->count));
}

// Counts one file at three levels: root, category and extension. The first file of category 1
// makes the node 图片(0) and an extension node below it, and both then go to 1 with the root.
void ResultTreeModel::AddType(int32_t category, const base::string16& ext) {
  if (!typeTree_ || !typeRoot_)
    return;
  UpdateTypeCount(typeRoot_, true);
  HTREEITEM categoryNode = FindCategory(category);
  if (!categoryNode) {
    categoryNode = AddTypeNode(typeRoot_, 1, category, CategoryLabel(category, u"", 0), u"",
                               CategoryImage(category));
    if (!categoryNode)
      return;
    categories_[category] = categoryNode;
  }
  // The key is in lower case, so ".JPG" and ".jpg" share one node, labelled as the first of them
  // was spelled. The category is part of the key because the node hangs below its category.
  const auto key = std::make_pair(category, ToLowerCopy(ext));
  auto it = extensions_.find(key);
  HTREEITEM extNode = it != extensions_.end() ? it->second : nullptr;
  if (!extNode) {
    // The label has no count yet; the update below adds it.
    extNode = AddTypeNode(categoryNode, 2, category, ext, ext, CategoryImage(category));
    if (extNode)
      extensions_[key] = extNode;
  }
  if (extNode)
    UpdateTypeCount(extNode, false);
  UpdateTypeCount(categoryNode, true);
}

HTREEITEM ResultTreeModel::AddDayNode(HTREEITEM yearNode, int32_t year, int32_t month,
                                      int32_t day) {
  HTREEITEM item = dateTree_->InsertItem(Counted(DayText(month, day), 0), kDateImage, kDateImage,
                                         yearNode, nullptr);
  if (item) {
    dateData_.push_back(DateNodeData{8, year, month, day, 0});
    dateTree_->SetItemData(item, reinterpret_cast<uibase::LPARAM>(&dateData_.back()));
    // Registered so that the next file of the same day is counted here and does not get another
    // node.
    days_[std::make_tuple(year, month, day)] = item;
  }
  return item;
}

void ResultTreeModel::UpdateDateCount(HTREEITEM item, bool dayLabel) {
  auto* data = reinterpret_cast<DateNodeData*>(dateTree_->GetItemData(item));
  if (!data)
    return;
  ++data->count;
  base::string16 text;
  // Day labels show only month and day, as the year is in the node above. Otherwise the entry's
  // kind tells the root from a year.
  if (dayLabel)
    text = Counted(DayText(data->month, data->day), data->count);
  else if (data->kind == 6)
    text = Counted(u"所有时间", data->count);
  else
    text = Counted(base::NumberToString16(data->year), data->count);
  dateTree_->SetItemText(item, text);
}

// Counts one date at the root, its year and its day, making the year and day nodes when first
// needed.
void ResultTreeModel::AddDate(int32_t year, int32_t month, int32_t day) {
  if (!dateTree_ || !dateRoot_)
    return;
  UpdateDateCount(dateRoot_, false);
  HTREEITEM yearNode = FindYear(year);
  if (!yearNode) {
    yearNode = dateTree_->InsertItem(Counted(base::NumberToString16(year), 0), kDateImage,
                                     kDateImage, dateRoot_, nullptr);
    if (!yearNode)
      return;
    // Month and day are those of the first file and have no effect, since a year node matches by
    // year alone.
    dateData_.push_back(DateNodeData{7, year, month, day, 0});
    dateTree_->SetItemData(yearNode, reinterpret_cast<uibase::LPARAM>(&dateData_.back()));
    years_[year] = yearNode;
  }
  HTREEITEM dayNode = FindDay(year, month, day);
  if (!dayNode)
    dayNode = AddDayNode(yearNode, year, month, day);
  if (dayNode)
    UpdateDateCount(dayNode, true);
  UpdateDateCount(yearNode, false);
}

// Folder nodes keep no count, so their labels are never rewritten. The caller adds the item to
// volumes_ or folders_.
HTREEITEM ResultTreeModel::AddFolderNode(HTREEITEM parent, const base::string16& text,
                                         int32_t kind, uint32_t volumeKey, uint32_t record) {
  HTREEITEM item = folderTree_->InsertItem(text, kFolderImage, kFolderImage, parent, nullptr);
  if (item) {
    folderData_.push_back(FolderNodeData{kind, volumeKey, record});
    folderTree_->SetItemData(item, reinterpret_cast<uibase::LPARAM>(&folderData_.back()));
  }
  return item;
}

// Adds the folders of one file's path below its volume, without counting the file. With record 40
// in the root and 41 in 40, listed in that order, 40 is placed under the volume and 41 under 40. A
// second file from the same folder finds both and adds nothing.
void ResultTreeModel::AddFolder(uint32_t volumeKey, const base::string16& volumeName,
                                const std::vector<PathChainEntry>& chain) {
  if (!folderTree_)
    return;
  HTREEITEM volume = FindVolume(volumeKey);
  if (!volume) {
    // The volume node stands for its root folder, so files there can be shown.
    volume = AddFolderNode(nullptr, volumeName, 3, volumeKey, kRootRecord);
    if (!volume)
      return;
    volumes_[volumeKey] = volume;
  }
  for (const PathChainEntry& entry : chain) {
    // The root record is the volume node itself, and a folder already known keeps its place.
    if (entry.dirRecord == kRootRecord || FindFolder(volumeKey, entry.dirRecord))
      continue;
    HTREEITEM parent = volume;
    if (entry.parentRecord != kRootRecord) {
      parent = FindFolder(volumeKey, entry.parentRecord);
      // The parent has no node yet, so one is made directly under the volume, named by the entry's
      // dirLabel or by a fixed text if that is empty. It is registered under the parent's record,
      // so other children of that parent join it.
      if (!parent) {
        const base::string16 label = entry.dirLabel.empty() ? u"#未知路径#" : entry.dirLabel;
        parent = AddFolderNode(volume, label, 4, volumeKey, entry.parentRecord);
        if (!parent)
          continue;
        folders_[{volumeKey, entry.parentRecord}] = parent;
      }
    }
    // A folder whose insert failed is not registered, and the next file with it in its chain tries
    // again.
    if (HTREEITEM node = AddFolderNode(parent, entry.dirName, 5, volumeKey, entry.dirRecord))
      folders_[{volumeKey, entry.dirRecord}] = node;
  }
}

HTREEITEM ResultTreeModel::FindCategory(int32_t category) const {
  auto it = categories_.find(category);
  return it != categories_.end() ? it->second : nullptr;
}

HTREEITEM ResultTreeModel::FindExtension(int32_t category, const base::string16& ext) const {
  // Must lower the case just as AddType does, or existing nodes would not be found.
  auto it = extensions_.find(std::make_pair(category, ToLowerCopy(ext)));
  return it != extensions_.end() ? it->second : nullptr;
}

HTREEITEM ResultTreeModel::FindYear(int32_t year) const {
  auto it = years_.find(year);
  return it != years_.end() ? it->second : nullptr;
}

HTREEITEM ResultTreeModel::FindDay(int32_t year, int32_t month, int32_t day) const {
  auto it = days_.find(std::make_tuple(year, month, day));
  return it != days_.end() ? it->second : nullptr;
}

HTREEITEM ResultTreeModel::FindVolume(uint32_t volumeKey) const {
  auto it = volumes_.find(volumeKey);
  return it != volumes_.end() ? it->second : nullptr;
}

HTREEITEM ResultTreeModel::FindFolder(uint32_t volumeKey, uint32_t record) const {
  // The volume key is part of the lookup because the same record number can occur on several
  // volumes.
  auto it = folders_.find({volumeKey, record});
  return it != folders_.end() ? it->second : nullptr;
}

uibase::CImageList* LoadTreeImageList() {
  // Built on the first call and then shared by all callers, who must not delete it. If the module
  // or the bitmap cannot be loaded, the list is empty but not null.
  static uibase::CImageList* images = [] {
    auto* list = new uibase::CImageList(16, 16);
    if (base::NativeLibrary module = plat::LoadModule(u"Resource.dll")) {
      if (cairo_surface_t* strip = LoadResourceBitmap(u"PNG", u"IDB_LISTITEMS", module)) {
        list->Add(strip, 0xFF00FF);
        cairo_surface_destroy(strip);
      }
      // Freed only after the strip loaded from the module has been added and destroyed.
      plat::FreeModule(module);
    }
    return list;
  }();
  return images;
}
