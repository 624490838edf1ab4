/*
 * Each constructor records the present value and changes the process environment, and each
 * destructor puts it back, so objects touching the same variable must go in reverse order of
 * creation.
 */
#include "tests/support/scoped_environment.h"

#include <stdlib.h>

namespace test_support {

ScopedUnsetEnvironment::ScopedUnsetEnvironment(std::vector<std::string> names)
    : names_(std::move(names)) {
  for (const std::string& name : names_) {
    // A name listed twice keeps its first value: the second time getenv finds nothing to save.
    if (const char* value = getenv(name.c_str())) saved_[name] = value;
    unsetenv(name.c_str());
  }
}

ScopedUnsetEnvironment::~ScopedUnsetEnvironment() {
  for (const std::string& name : names_) {
    auto it = saved_.find(name);
    if (it == saved_.end())
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), it->second.c_str(), 1);
  }
}

ScopedSetEnvironment::ScopedSetEnvironment(std::string name, const std::string& value)
    : name_(std::move(name)) {
  if (const char* old = getenv(name_.c_str())) {
    had_value_ = true;
    saved_ = old;
  }
  setenv(name_.c_str(), value.c_str(), 1);
}

ScopedSetEnvironment::~ScopedSetEnvironment() {
  if (had_value_)
    setenv(name_.c_str(), saved_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}

}  // namespace test_support
