#ifndef UIBASE_CONTROL_MAP_H_
#define UIBASE_CONTROL_MAP_H_

#include <string>

namespace uibase {

// Lets a script drive a program through the display (xdotool): when the
// environment variable named here holds a file path, the window system
// rewrites that file whenever what is shown may have changed, with one line
// per visible control that has a name or a text, in every shown window:
//   title \t name \t centre-x \t centre-y \t width \t height \t state \t text
// in screen pixels, of the part of the control that its containers leave
// visible; state is "e" (enabled) or "d", followed by "s" for a ticked
// option; tabs and line breaks in titles and texts become spaces. Windows
// are listed oldest first. Off when the variable is unset.
extern const char kControlMapVariable[];

// The lines for the windows now shown.
std::string DescribeShownControls();

// The file and whether it is behind what is shown.
class ControlMapFile {
 public:
  explicit ControlMapFile(std::string path) : path_(std::move(path)) {}
  void MarkStale() { stale_ = true; }
  bool stale() const { return stale_; }
  // Rewrites the file (through a new file renamed over it) when its lines
  // changed.
  void Update();

 private:
  std::string path_;
  std::string written_;
  bool stale_ = true;
};

}  // namespace uibase

#endif  // UIBASE_CONTROL_MAP_H_
