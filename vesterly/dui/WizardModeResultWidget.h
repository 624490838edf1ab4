#ifndef VESTERLY_DUI_WIZARDMODERESULTWIDGET_H_
#define VESTERLY_DUI_WIZARDMODERESULTWIDGET_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/strings/string16.h"
#include "base/timer/timer.h"
#include "dui/BaseWidget.h"
#include "dui/DisplayEventCbk.h"
#include "dui/ExtensionIconCache.h"
#include "dui/KUIMulStatusTree.h"
#include "dui/SearchEditNotify.h"
#include "dui/ThumbLoadThreadDelegate.h"

class AbstractRecoverController;
class PartitionerInfo;
class RecoverFileInfo;
class ResultTreeModel;
class ThumbBar;
struct DateNodeData;
struct FolderNodeData;
struct TypeNodeData;

namespace uibase {
class CButtonUI;
class CContainerUI;
class CControlUI;
class CGifAnimUI;
class CLabelUI;
class CMenuWnd;
class COptionUI;
class CProgressUI;
class CTabLayoutUI;
}  // namespace uibase

namespace ui {

class DisplayListUI;
class SearchEdit;
class ThumbViewTileLayout;
class TreeViewLayout;

// What the result page needs of the main window that holds it.
class ResultPageHost {
 public:
  virtual ~ResultPageHost() = default;
  // The volumes chosen for the scan (null entries are skipped).
  virtual std::vector<PartitionerInfo*> GetChosenVolumes() const = 0;
  // Stops the scan, resets the page and goes back to the first step.
  virtual void GoHome() = 0;
  // The application's controller, or null.
  virtual AbstractRecoverController* GetRecoverController() const = 0;
};

// Page 4 of the main window: the scan's progress, then the found files in
// three trees, a list and thumbnail tiles, with a name search, tree filters,
// ticks, menus and previews. Found files are queued and drained into the
// trees in batches by a timer; the views hold only the pages the user has
// scrolled to. A tick belongs to the file (in the found-file store), so it
// survives filters, searches and view switches.
class WizardModeResultWidget : public BaseWidget,
                               public DisplayEventCbk,
                               public SearchEditNotify {
 public:
  // View modes.
  static constexpr int32_t kThumbMode = 1;
  static constexpr int32_t kListMode = 2;
  static constexpr base::TimeDelta kRefreshPeriod = base::TimeDelta::FromSeconds(2);
  static constexpr base::TimeDelta kDrainPeriod = base::TimeDelta::FromMilliseconds(500);

  // |owner| should implement ResultPageHost.
  WizardModeResultWidget(WindowBase* owner, uibase::CPaintManagerUI* paintManager);
  ~WizardModeResultWidget() override;

  void InitWidget() override;

  // The main window's calls.
  void OnScanStarted();
  void UpdateResultUI(RecoverFileInfo* file);
  void ShowFirstResult();
  void UpdateScanProgress(double percent, int32_t seconds);
  void OnScanFinished();
  void ResetResult();
  // The ticked files, in the order they were ticked.
  void GetCheckedFiles(std::vector<RecoverFileInfo*>* files);
  void OnMenuCommand(const base::string16& itemName, uibase::CControlUI* element);
  // Each takes the record over.
  void OnTreeItemTicked(TreeItemNotify* record);
  void OnTreeItemClicked(TreeItemNotify* record);

  // DisplayEventCbk
  void OnScrollEnd(int32_t viewKind, int32_t pos, int32_t range, int32_t count) override;
  void OnScrollStep(int32_t viewKind, int32_t pos, int32_t range, int32_t count) override;
  void LoadMoreRows(int32_t viewKind, int32_t count, int32_t onlyWhenShort) override;

  // SearchEditNotify
  void OnSearchResultsReady() override;
  void OnSearchStarting() override;
  void OnSearchCleared() override;

  // Timer bodies (tests run them directly).
  void OnRefreshTimer();
  void OnDrainTimer();

  void OnShowThumbnails();
  void OnShowList();
  void SetSelectAll(bool value);

  int32_t view_mode() const { return viewMode_; }
  bool select_all() const { return selectAll_; }
  bool filter_active() const { return filterActive_; }
  bool scan_running() const { return scanRunning_; }
  bool timers_started() const { return timersStarted_; }
  bool drain_timer_running() const { return drainTimer_.IsRunning(); }
  int32_t list_loaded() const { return listLoadedCount_; }
  int32_t thumb_loaded() const { return thumbLoadedCount_; }
  ResultTreeModel* tree_model() const { return treeModel_.get(); }
  KUIMulStatusTree* tree(int index) const;
  ThumbLoadThreadDelegate* thumb_delegate() { return &thumbDelegate_; }
  // The files shown (the search results while a filter is active).
  const std::vector<RecoverFileInfo*>& ShownFiles() const;
  // Ticked files among those shown.
  int32_t shown_ticked() const { return shownTicked_; }
  uibase::CMenuWnd* file_menu() const { return fileMenu_.get(); }

 private:
  void FindControls();
  void CreateTrees();
  void BindControlEvents();
  void BuildVolumeCaption();
  void SetRunningLook(bool running);
  void OnPauseResume();
  void OnStopScan();
  void OnToDeepScan();
  void SelectOption(const char16_t* name);

  // Views and paging.
  void ApplyViewMode();
  void AddFileToTrees(RecoverFileInfo* file);
  void AddFileToView(int32_t viewKind, RecoverFileInfo* file);
  // A row or tile from the item layout |file|, kept in |layout| once read.
  uibase::CControlUI* BuildItem(const char* file, std::string* layout);
  void AddListRow(RecoverFileInfo* file);
  void AddThumbTile(RecoverFileInfo* file);
  void ClearViews();
  // The rows of the list's page, also while the thumbnails are shown.
  int32_t PageRows();
  void StartTimers();
  bool IsDeepScan() const;
  AbstractRecoverController* Controller() const;
  // The option |name| of a row or tile, or null.
  uibase::COptionUI* ItemOption(uibase::CControlUI* item, const char16_t* name) const;
  ResultPageHost* Host() const;

  // Filters, ticks, menus.
  void OnFilterTabClick(int item);
  // Shows |files| as the search results.
  void ShowFiltered(std::vector<RecoverFileInfo*> files);
  void FilterByType(const TypeNodeData* data);
  void FilterByFolder(const FolderNodeData* data);
  void FilterByDate(const DateNodeData* data);
  void OnItemOptionClick(uibase::TNotifyUI& msg);
  void OnSelectAllClick();
  void OnSelectMenuButton();
  void OnItemMenu(uibase::TNotifyUI& msg);
  void OnThumbLabelClick(uibase::TNotifyUI& msg);
  void OnFilePreviewClick(uibase::TNotifyUI& msg);
  void ShowFileMenu(RecoverFileInfo* file);
  // Closes the menu in |slot| and opens |xml| there at the cursor.
  uibase::CMenuWnd* OpenMenu(std::unique_ptr<uibase::CMenuWnd>* slot, const char16_t* xml);
  void RestoreOne(RecoverFileInfo* file);
  void PreviewFile(RecoverFileInfo* file);
  // Ticks or unticks one shown file in the store.
  void TickFile(RecoverFileInfo* file, bool ticked);
  // Every loaded row (view kind 0) or tile (1) shows its file's tick.
  void SyncViewTicks(int32_t viewKind);
  void TickAllInView(bool value);
  void SetRowTicked(int row, bool value);
  void CountShownTicked();
  // The select-all box and the status line follow the ticks.
  void UpdateTickStatus();
  void ShowTickStatus(size_t ticked, size_t total);
  void OnThumbnailReady(ThumbReply& reply);

  uibase::CContainerUI* scanProgressCtl_ = nullptr;
  uibase::CTabLayoutUI* tabScanTab_ = nullptr;
  uibase::CProgressUI* scanProgress_ = nullptr;
  uibase::CButtonUI* btnScanCtl_ = nullptr;
  uibase::CButtonUI* btnPauseResume_ = nullptr;
  uibase::CButtonUI* btnStop_ = nullptr;
  uibase::CContainerUI* filterCtl_ = nullptr;
  uibase::CControlUI* listCtl_ = nullptr;
  uibase::CContainerUI* layListTop_ = nullptr;
  DisplayListUI* listFile_ = nullptr;
  uibase::CControlUI* listTopLeft_ = nullptr;
  uibase::COptionUI* checkSelectAll_ = nullptr;
  uibase::CButtonUI* btnExpSelect_ = nullptr;
  uibase::CContainerUI* verShowToDeepScan_ = nullptr;
  uibase::COptionUI* optThumbView_ = nullptr;
  uibase::COptionUI* optListView_ = nullptr;
  uibase::CContainerUI* fileThumbLayoutView_ = nullptr;
  ThumbViewTileLayout* fileThumbTile_ = nullptr;
  uibase::CLabelUI* labBottomTips_ = nullptr;
  uibase::CTabLayoutUI* pathTreeTab_ = nullptr;
  uibase::CLabelUI* scanDiskInfo_ = nullptr;
  uibase::CGifAnimUI* scanGifAnim_ = nullptr;
  uibase::COptionUI* optTypeFilter_ = nullptr;
  uibase::COptionUI* optPathFilter_ = nullptr;
  uibase::COptionUI* optTimeFilter_ = nullptr;
  uibase::CContainerUI* searchEditHor_ = nullptr;

  std::unique_ptr<KUITraversableTreeCtrl<KUIMulStatusTree>> formatTree_;
  std::unique_ptr<KUITraversableTreeCtrl<KUIMulStatusTree>> pathTree_;
  std::unique_ptr<KUITraversableTreeCtrl<KUIMulStatusTree>> dateTree_;
  TreeViewLayout* treeLayoutFormat_ = nullptr;
  TreeViewLayout* treeLayoutPath_ = nullptr;
  TreeViewLayout* treeLayoutDate_ = nullptr;
  SearchEdit* searchEdit_ = nullptr;
  // The last file menu and select menu (each replaced by the next).
  std::unique_ptr<uibase::CMenuWnd> fileMenu_;
  std::unique_ptr<uibase::CMenuWnd> selectMenu_;
  int32_t viewMode_ = kListMode;
  bool selectAll_ = false;
  bool firstResultShown_ = false;
  int32_t listLoadedCount_ = 0;
  int32_t thumbLoadedCount_ = 0;
  int32_t shownTicked_ = 0;
  int32_t lastPageRows_ = 0;
  // Counts changes of ticks; each view was last brought in line at one.
  uint64_t tickGeneration_ = 1;
  uint64_t listSyncedAt_ = 0;
  uint64_t thumbSyncedAt_ = 0;
  ThumbLoadThreadDelegate thumbDelegate_;
  ExtensionIconCache rowIcons_;
  std::string rowLayout_;
  std::string tileLayout_;
  bool timersStarted_ = false;
  // Set after a drain moved files; the drain timer stops itself once the
  // queue is empty after the scan's end.
  bool drainedSinceStop_ = false;
  base::RepeatingTimer refreshTimer_;
  base::RepeatingTimer drainTimer_;
  bool scanRunning_ = true;
  bool filterActive_ = false;
  std::unique_ptr<ResultTreeModel> treeModel_;
};

}  // namespace ui

#endif  // VESTERLY_DUI_WIZARDMODERESULTWIDGET_H_
