#ifndef UIBASE_FOLDER_BROWSER_H_
#define UIBASE_FOLDER_BROWSER_H_

#include "uibase/file_browser_window.h"

namespace uibase {

// Asks for an existing folder: the selected one, or the one typed in the
// name field, or else the folder shown. True with |folder| set when chosen.
bool BrowseForFolder(HWND owner, const base::string16& title, const base::FilePath& start,
                     base::FilePath* folder);

}  // namespace uibase

#endif  // UIBASE_FOLDER_BROWSER_H_
