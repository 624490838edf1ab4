/*
 * Gives fuzz targets real files to parse and a way to stop at a broken expectation. Inputs pass
 * through WriteInput, which asks WorkDir for the folder; the first request creates it and
 * registers its removal. Failed set-up and failed expectations both abort, so neither can pass for
 * an accepted input.
 */
#include "fuzz/fuzz_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "base/at_exit.h"
#include "base/files/file_util.h"

namespace fuzz {

namespace {

base::FilePath* g_work_dir = nullptr;

void RemoveWorkDir() {
  if (g_work_dir) base::DeleteFile(*g_work_dir, true);
}

}  // namespace

const base::FilePath& WorkDir() {
  if (!g_work_dir) {
    // Singletons register their deletion with it; it lives as long as the process.
    new base::AtExitManager();
    base::FilePath dir;
    if (!base::CreateNewTempDirectory("tolvane-fuzz", &dir)) {
      fprintf(stderr, "fuzz: cannot create a temporary folder\n");
      abort();
    }
    g_work_dir = new base::FilePath(dir);
    // abort() skips atexit handlers, so after a failed expectation the folder and the inputs last
    // written stay on disk.
    atexit(RemoveWorkDir);
  }
  return *g_work_dir;
}

base::FilePath WriteInput(std::string_view name, const uint8_t* data, size_t size) {
  const base::FilePath path = WorkDir().Append(name);
  if (!base::WriteFile(path, data, size)) {
    fprintf(stderr, "fuzz: cannot write %s\n", path.value().c_str());
    abort();
  }
  return path;
}

base::FilePath WriteInput(std::string_view name, std::string_view text) {
  return WriteInput(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void Fail(const char* expression, const char* file, int line) {
  fprintf(stderr, "%s:%d: expectation failed: %s\n", file, line, expression);
  fflush(stderr);
  abort();
}

}  // namespace fuzz
