/*
 * Splits an argument vector into program, switches and plain arguments, and owns the one instance
 * shared by the process. Both constructors fill argv_ and then call Parse, which derives the other
 * fields from it; lookups lower-case the name they are given to match the stored keys. g_lock
 * guards the shared pointer and flag, not the object handed out.
 */
#include "base/command_line.h"

#include <memory>
#include <mutex>

#include "base/strings/string_util.h"
#include "base/strings/utf_string_conversions.h"

namespace base {

namespace {

std::mutex g_lock;
std::unique_ptr<CommandLine> g_current;
bool g_initialized = false;

// Length of the switch marker at the start of |arg| ("--", "-" or "/"), or 0
// when |arg| is not a switch.
size_t SwitchPrefixLength(std::string_view arg) {
  // "--a" gives 2 and "-a" gives 1, while "--" alone matches the marker but has nothing after it
  // and gives 0.
  size_t n = 0;
  if (arg.substr(0, 2) == "--")
    n = 2;
  else if (!arg.empty() && (arg[0] == '-' || arg[0] == '/'))
    n = 1;
  // A marker alone, or a marker followed by '=', names no switch.
  if (n == 0 || arg.size() == n || arg[n] == '=')
    return 0;
  return n;
}

}  // namespace

CommandLine::CommandLine(int argc, const char* const* argv) {
  for (int i = 0; i < argc; ++i)
    argv_.push_back(argv[i] ? argv[i] : "");
  Parse();
}

CommandLine::CommandLine(const StringVector& argv) : argv_(argv) { Parse(); }

void CommandLine::Parse() {
  if (argv_.empty())
    return;
  program_ = FilePath(argv_[0]);
  bool switches_done = false;
  for (size_t i = 1; i < argv_.size(); ++i) {
    const std::string& arg = argv_[i];
    // Only the first "--" is swallowed; a later one is kept as an argument.
    if (!switches_done && arg == "--") {
      switches_done = true;
      continue;
    }
    size_t prefix = switches_done ? 0 : SwitchPrefixLength(arg);
    if (prefix == 0) {
      args_.push_back(arg);
      continue;
    }
    std::string_view body = std::string_view(arg).substr(prefix);
    auto eq = body.find('=');
    // Without '=', eq is npos and substr takes the whole body. "--Mode=Fast" is stored as "mode"
    // with the value "Fast": only the name is lower-cased.
    std::string name = ToLowerASCII(body.substr(0, eq));
    std::string value = eq == std::string_view::npos ? std::string() : std::string(body.substr(eq + 1));
    // A repeated switch overwrites the earlier value, so the last one wins.
    switches_[name] = value;
  }
}

bool CommandLine::Init(int argc, const char* const* argv) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_initialized)
    return false;
  if (g_current)
    *g_current = CommandLine(argc, argv);  // keeps pointers handed out earlier valid
  else
    g_current = std::make_unique<CommandLine>(argc, argv);
  g_initialized = true;
  return true;
}

void CommandLine::Reset() {
  std::lock_guard<std::mutex> hold(g_lock);
  // Pointers obtained from ForCurrentProcess dangle from here on.
  g_current.reset();
  g_initialized = false;
}

bool CommandLine::InitializedForCurrentProcess() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_initialized;
}

CommandLine* CommandLine::ForCurrentProcess() {
  std::lock_guard<std::mutex> hold(g_lock);
  // The empty object is made without setting g_initialized, so a later Init can still fill it in.
  if (!g_current)
    g_current = std::make_unique<CommandLine>(StringVector());
  return g_current.get();
}

bool CommandLine::HasSwitch(std::string_view name) const {
  return switches_.find(ToLowerASCII(name)) != switches_.end();
}

std::string CommandLine::GetSwitchValueASCII(std::string_view name) const {
  std::string value = GetSwitchValueNative(name);
  // A value with non-ASCII bytes reads as "", the same as an absent switch; HasSwitch tells the
  // two apart.
  return IsStringASCII(value) ? value : std::string();
}

std::string CommandLine::GetSwitchValueNative(std::string_view name) const {
  auto it = switches_.find(ToLowerASCII(name));
  return it == switches_.end() ? std::string() : it->second;
}

string16 CommandLine::GetSwitchValueUTF16(std::string_view name) const {
  return UTF8ToUTF16(GetSwitchValueNative(name));
}

FilePath CommandLine::GetSwitchValuePath(std::string_view name) const {
  return FilePath(GetSwitchValueNative(name));
}

}  // namespace base
