#ifndef VESTERLY_DUI_OUTSIDEOPENER_H_
#define VESTERLY_DUI_OUTSIDEOPENER_H_

#include <cstddef>
#include <functional>

#include "base/strings/string16.h"
#include "platform/shell_open.h"
#include "uibase/win_types.h"

namespace ui {

// What the user is told when an outside program does not do its work.
struct OutsideFailureTexts {
  base::string16 notStarted;  // it could not be started at all
  base::string16 noHandler;   // the opener found no program for what it was given
  base::string16 failed;      // it started but ended in failure
};

// Starts the desktop's opener or another outside program through |start|
// (which hands it the result callback), and tells the text of |texts| that
// fits in a message box over |owner| when it does not start, or when it ends
// without doing its work. The program's end is awaited off the UI thread; its
// answer comes back to the UI thread as a posted task and is dropped when
// |owner| is no longer a window. UI thread.
void OpenOutside(uibase::HWND owner, const std::function<bool(plat::OpenResult)>& start,
                 const OutsideFailureTexts& texts);

// How many openers' ends have been handled on the UI thread (tests wait for
// this rather than for time).
size_t OutsideOpenerAnswersForTesting();

}  // namespace ui

#endif  // VESTERLY_DUI_OUTSIDEOPENER_H_
