/*
 * Starts an outside program through the caller's function and shows a message box on failure, at
 * once if the start is refused, otherwise when the outcome arrives.
 */
#include "dui/OutsideOpener.h"

#include <memory>

#include "base/message_loop/message_loop.h"
#include "dui/DuiMessageBox.h"
#include "uibase/window_system.h"

namespace ui {

namespace {

size_t g_answers = 0;  // UI thread only

}  // namespace

void OpenOutside(uibase::HWND owner, const std::function<bool(plat::OpenResult)>& start,
                 const OutsideFailureTexts& texts) {
  std::shared_ptr<base::SingleThreadTaskRunner> ui;
  // Fetched on the calling thread, because the outcome is reported on another one; without a
  // message loop the outcome is dropped.
  if (base::MessageLoop::current()) ui = base::MessageLoop::current()->task_runner();
  const bool started = start([ui, owner, texts](plat::OpenOutcome outcome) {
    // On the thread that reaped the program.
    if (!ui) return;
    ui->PostTask(FROM_HERE, [owner, texts, outcome] {
      // The owner window may have been destroyed before the posted task runs.
      if (outcome != plat::OpenOutcome::kOpened && uibase::IsWindow(owner)) {
        DuiMessageBox::Show(
            owner, outcome == plat::OpenOutcome::kNoHandler ? texts.noHandler : texts.failed, 0);
      }
      ++g_answers;
    });
  });
  if (!started) DuiMessageBox::Show(owner, texts.notStarted, 0);
}

size_t OutsideOpenerAnswersForTesting() {
  return g_answers;
}

}  // namespace ui
