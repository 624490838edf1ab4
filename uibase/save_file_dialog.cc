/*
 * Runs a stack-allocated browser window in save mode and returns its result unchanged.
 */
#include "uibase/save_file_dialog.h"

namespace uibase {

bool GetSaveFileName(HWND owner, const CFileBrowserWnd::Options& options, base::FilePath* path) {
  CFileBrowserWnd wnd(CFileBrowserWnd::Mode::kSave, options);
  return wnd.Run(owner, path);
}

}  // namespace uibase
