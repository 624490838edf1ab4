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
                 const base::string16& failureText) {
  std::shared_ptr<base::SingleThreadTaskRunner> ui;
  if (base::MessageLoop::current()) ui = base::MessageLoop::current()->task_runner();
  const bool started = start([ui, owner, failureText](bool opened) {
    // On the thread that reaped the opener.
    if (!ui) return;
    ui->PostTask(FROM_HERE, [owner, failureText, opened] {
      if (!opened && uibase::IsWindow(owner)) DuiMessageBox::Show(owner, failureText, 0);
      ++g_answers;
    });
  });
  if (!started) DuiMessageBox::Show(owner, failureText, 0);
}

size_t OutsideOpenerAnswersForTesting() {
  return g_answers;
}

}  // namespace ui
