/*
 * Runs the file browser window in folder mode; closing it without a choice returns false and
 * leaves |folder| untouched.
 */
#include "uibase/folder_browser.h"

namespace uibase {

bool BrowseForFolder(HWND owner, const base::string16& title, const base::FilePath& start,
                     base::FilePath* folder) {
  CFileBrowserWnd::Options options;
  options.title = title;
  options.folder = start;
  CFileBrowserWnd wnd(CFileBrowserWnd::Mode::kFolder, options);
  return wnd.Run(owner, folder);
}

}  // namespace uibase
