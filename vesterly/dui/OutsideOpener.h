#ifndef VESTERLY_DUI_OUTSIDEOPENER_H_
#define VESTERLY_DUI_OUTSIDEOPENER_H_

#include <cstddef>
#include <functional>

#include "base/strings/string16.h"
#include "platform/shell_open.h"
#include "uibase/win_types.h"

namespace ui {

// Starts the desktop's opener through |start| (which hands it the result
// callback) and tells |failureText| in a message box over |owner| when no
// opener starts, or when it ends without opening anything. The opener's end
// is awaited off the UI thread; its answer comes back to the UI thread and is
// dropped when |owner| is no longer a window. UI thread.
void OpenOutside(uibase::HWND owner, const std::function<bool(plat::OpenResult)>& start,
                 const base::string16& failureText);

// How many openers' ends have been handled on the UI thread (tests wait for
// this rather than for time).
size_t OutsideOpenerAnswersForTesting();

}  // namespace ui

#endif  // VESTERLY_DUI_OUTSIDEOPENER_H_
