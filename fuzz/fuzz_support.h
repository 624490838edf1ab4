#ifndef FUZZ_FUZZ_SUPPORT_H_
#define FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/files/file_path.h"

// Helpers shared by the fuzz targets: a private folder for input files and
// checks that end the run with a report.
namespace fuzz {

// A folder of this process, created on first use and removed at exit. An
// at-exit manager for the program's singletons exists from then on.
const base::FilePath& WorkDir();

// Writes |size| bytes to |name| in WorkDir (replacing it); returns its path.
base::FilePath WriteInput(std::string_view name, const uint8_t* data, size_t size);
base::FilePath WriteInput(std::string_view name, std::string_view text);

// Reports the broken expectation on standard error and aborts.
[[noreturn]] void Fail(const char* expression, const char* file, int line);

}  // namespace fuzz

// An expectation about a parser's result; a failure is a finding.
#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::fuzz::Fail(#condition, __FILE__, __LINE__))

#endif  // FUZZ_FUZZ_SUPPORT_H_
