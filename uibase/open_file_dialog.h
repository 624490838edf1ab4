#ifndef UIBASE_OPEN_FILE_DIALOG_H_
#define UIBASE_OPEN_FILE_DIALOG_H_

#include "uibase/file_browser_window.h"

namespace uibase {

// Asks for an existing file to open. True with |path| set when chosen.
bool GetOpenFileName(HWND owner, const CFileBrowserWnd::Options& options, base::FilePath* path);

}  // namespace uibase

#endif  // UIBASE_OPEN_FILE_DIALOG_H_
