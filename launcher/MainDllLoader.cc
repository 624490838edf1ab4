/*
 * Collects the folder, root status and X display settings in a LaunchContext, lets
 * BuildLaunchCommand turn them into an argument vector and starts that detached. The current
 * directory is changed before the start because the child inherits it.
 */
#include "launcher/MainDllLoader.h"

#include <stdlib.h>
#include <unistd.h>

#include "base/base_paths.h"
#include "base/files/file_path.h"
#include "base/path_service.h"
#include "launcher/launch_command.h"
#include "platform/shell_open.h"

namespace {

// An unset variable reads as an empty one; a std::string must not be built from null.
std::string Environment(const char* name) {
  const char* value = getenv(name);
  return value ? value : "";
}

}  // namespace

MainDllLoader::MainDllLoader() = default;
MainDllLoader::~MainDllLoader() = default;

int MainDllLoader::Launch() {
  base::FilePath folder;
  if (!base::PathService::Get(base::DIR_EXE, &folder))
    folder = base::FilePath();
  // The main program inherits this as its current directory.
  if (!folder.empty() && chdir(folder.value().c_str()) != 0) {
  }

  launcher::LaunchContext context;
  context.folder = folder.value();
  context.is_root = geteuid() == 0;
  context.display = Environment("DISPLAY");
  context.xauthority = Environment("XAUTHORITY");
  // X clients look for this file in their own home folder, which differs once the program runs as
  // root, so the path is spelled out here.
  if (context.xauthority.empty()) {
    std::string home = Environment("HOME");
    if (!home.empty() && access((home + "/.Xauthority").c_str(), R_OK) == 0)
      context.xauthority = home + "/.Xauthority";
  }
  std::vector<std::string> argv = launcher::BuildLaunchCommand(context);
  if (!argv.empty())
    plat::LaunchDetached(argv);
  return 0;
}

void MainDllLoader::Prepare(void*) {}

int MainDllLoader::Finish(int code, void*) {
  return code;
}
