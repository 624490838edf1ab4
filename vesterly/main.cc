// Entry point of Vesterly.
#include <stdio.h>
#include <stdlib.h>

#include <memory>

#include "app/RecoverApp.h"
#include "base/at_exit.h"
#include "base/command_line.h"
#include "uibase/window_system.h"
#include "uibase/x11_host.h"

int main(int argc, char** argv) {
  base::CommandLine::Init(argc, argv);
  // Must exist before the first base singleton is used: their cleanup is registered here and runs
  // when main returns.
  base::AtExitManager exit_manager;
  // Started without "-desktop" (not by the launcher): nothing to do.
  if (!base::CommandLine::ForCurrentProcess()->HasSwitch("desktop"))
    return 0;

  std::unique_ptr<uibase::X11Host> display = uibase::X11Host::Open();
  if (!display) {
    const char* name = getenv("DISPLAY");
    fprintf(stderr, "Vesterly: cannot open the X display \"%s\"\n", name ? name : "");
    return 1;
  }
  // The display is handed over before the application object is obtained, and taken down after the
  // application's own Shutdown.
  uibase::WindowSystem::Install(std::move(display));

  RecoverApp* app = RecoverApp::GetInstance();
  app->SetInstance(nullptr);
  // Shutdown is skipped when Run returns zero.
  if (app->Run())
    app->Shutdown();
  uibase::WindowSystem::Shutdown();
  return 0;
}
