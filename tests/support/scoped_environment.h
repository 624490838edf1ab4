#ifndef TESTS_SUPPORT_SCOPED_ENVIRONMENT_H_
#define TESTS_SUPPORT_SCOPED_ENVIRONMENT_H_

#include <map>
#include <string>
#include <vector>

namespace test_support {

// Unsets the named environment variables and, when it goes, gives each the
// value it had before (or unsets it again when it had none).
class ScopedUnsetEnvironment {
 public:
  explicit ScopedUnsetEnvironment(std::vector<std::string> names);
  ~ScopedUnsetEnvironment();
  ScopedUnsetEnvironment(const ScopedUnsetEnvironment&) = delete;
  ScopedUnsetEnvironment& operator=(const ScopedUnsetEnvironment&) = delete;

 private:
  std::vector<std::string> names_;
  std::map<std::string, std::string> saved_;
};

// Sets an environment variable and, when it goes, gives it back the value it
// had before (or unsets it again when it had none).
class ScopedSetEnvironment {
 public:
  ScopedSetEnvironment(std::string name, const std::string& value);
  ~ScopedSetEnvironment();
  ScopedSetEnvironment(const ScopedSetEnvironment&) = delete;
  ScopedSetEnvironment& operator=(const ScopedSetEnvironment&) = delete;

 private:
  std::string name_;
  bool had_value_ = false;
  std::string saved_;
};

}  // namespace test_support

#endif  // TESTS_SUPPORT_SCOPED_ENVIRONMENT_H_
