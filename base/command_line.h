#ifndef BASE_COMMAND_LINE_H_
#define BASE_COMMAND_LINE_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/files/file_path.h"
#include "base/strings/string16.h"

namespace base {

// The process command line split into switches and arguments.
// A switch is written "--name", "-name" or "/name", optionally "=value";
// names are matched without regard to ASCII case. A lone "--" ends the
// switches: everything after it is an argument. Anything else ("desktop",
// "-") is an argument.
class CommandLine {
 public:
  using StringVector = std::vector<std::string>;
  using SwitchMap = std::map<std::string, std::string>;

  CommandLine(int argc, const char* const* argv);
  explicit CommandLine(const StringVector& argv);

  // Sets up the process-wide command line; later calls are ignored and
  // return false. Reset() drops it (tests).
  static bool Init(int argc, const char* const* argv);
  static void Reset();
  static bool InitializedForCurrentProcess();
  // The process command line; an empty one when Init was never called.
  static CommandLine* ForCurrentProcess();

  const FilePath& GetProgram() const { return program_; }
  bool HasSwitch(std::string_view name) const;
  // Value of the switch, or "" when it is absent or has no value.
  std::string GetSwitchValueASCII(std::string_view name) const;
  std::string GetSwitchValueNative(std::string_view name) const;
  string16 GetSwitchValueUTF16(std::string_view name) const;
  FilePath GetSwitchValuePath(std::string_view name) const;
  const SwitchMap& GetSwitches() const { return switches_; }
  // The arguments that are not switches, in order.
  const StringVector& GetArgs() const { return args_; }
  // The whole command line as given (program first).
  const StringVector& argv() const { return argv_; }

 private:
  void Parse();

  StringVector argv_;
  FilePath program_;
  SwitchMap switches_;
  StringVector args_;
};

}  // namespace base

#endif  // BASE_COMMAND_LINE_H_
