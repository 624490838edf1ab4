#ifndef UIBASE_PLAIN_MESSAGE_BOX_H_
#define UIBASE_PLAIN_MESSAGE_BOX_H_

#include "base/strings/string16.h"
#include "uibase/win_types.h"

namespace uibase {

// A modal message box that needs no skin: its layout is written in code and
// drawn with colours and text only, so it can tell the user that the skin
// archive is missing or damaged. A warning sign, the text (wrapped), and an
// OK button; the OK button, Enter, Escape and the window manager's close
// button end it. Runs a loop of its own when there is none yet. Returns IDOK
// when it was shown, 0 when no window could be made.
UINT ShowPlainMessageBox(HWND owner, const base::string16& text, const base::string16& title);

}  // namespace uibase

#endif  // UIBASE_PLAIN_MESSAGE_BOX_H_
