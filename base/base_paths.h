#ifndef BASE_BASE_PATHS_H_
#define BASE_BASE_PATHS_H_

namespace base {

// Keys of PathService served by base itself. Other layers register their own
// keys from PATH_END on.
enum BasePathKey {
  PATH_START = 0,
  FILE_EXE,     // the running program (from /proc/self/exe)
  DIR_EXE,      // the folder of the running program
  DIR_CURRENT,  // the current folder
  DIR_TEMP,     // the temporary folder ($TMPDIR or /tmp)
  DIR_HOME,     // the user's home folder
  PATH_END
};

}  // namespace base

#endif  // BASE_BASE_PATHS_H_
