#ifndef VESTERLY_DUI_SEARCHEDITNOTIFY_H_
#define VESTERLY_DUI_SEARCHEDITNOTIFY_H_

namespace ui {

// What the search box tells the result page.
class SearchEditNotify {
 public:
  virtual ~SearchEditNotify() = default;
  // The search results have been rebuilt: show them.
  virtual void OnSearchResultsReady() = 0;
  // A search is about to rebuild the results: empty the views.
  virtual void OnSearchStarting() = 0;
  // The search text is empty and so are the results: show all files again.
  virtual void OnSearchCleared() = 0;
};

}  // namespace ui

#endif  // VESTERLY_DUI_SEARCHEDITNOTIFY_H_
