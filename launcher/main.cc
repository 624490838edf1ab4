#include <memory>

#include "base/at_exit.h"
#include "launcher/RecoverDllLoader.h"

// The launcher's own arguments are ignored; the main program always gets
// exactly "-desktop".
int LauncherMain() {
  base::AtExitManager exit_manager;
  std::unique_ptr<MainDllLoader> loader = std::make_unique<RecoverDllLoader>();
  loader->Launch();
  return 0;
}

int main() {
  return LauncherMain();
}
