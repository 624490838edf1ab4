/*
 * Runs a file browser window in open mode and returns its result.
 */
#include "uibase/open_file_dialog.h"

namespace uibase {

bool GetOpenFileName(HWND owner, const CFileBrowserWnd::Options& options, base::FilePath* path) {
  CFileBrowserWnd wnd(CFileBrowserWnd::Mode::kOpen, options);
  return wnd.Run(owner, path);
}

}  // namespace uibase
