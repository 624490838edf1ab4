#ifndef UIBASE_SAVE_FILE_DIALOG_H_
#define UIBASE_SAVE_FILE_DIALOG_H_

#include "uibase/file_browser_window.h"

namespace uibase {

// Asks for a file name to write in an existing folder; the default extension
// is added to a name without one, and an existing file is replaced only
// after the user agreed. True with |path| set when chosen.
bool GetSaveFileName(HWND owner, const CFileBrowserWnd::Options& options, base::FilePath* path);

}  // namespace uibase

#endif  // UIBASE_SAVE_FILE_DIALOG_H_
