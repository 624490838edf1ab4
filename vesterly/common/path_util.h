#ifndef COMMON_PATH_UTIL_H_
#define COMMON_PATH_UTIL_H_

#include <stddef.h>

#include "base/files/file_path.h"
#include "base/strings/string16.h"

// Paths as wide strings. Both '\' and '/' separate components. Paths in the
// Windows form (C:\dir, \\server\share) keep '\'; a path whose separators
// are all '/' (a native path such as /opt/Tolvane/Vesterly) keeps '/', and
// text joined to it is given '/' as well. The real file system is reached
// through ToFilePath, which turns '\' into '/': it is for the paths the
// program writes itself. Names read from a folder are native and are never
// put through it (see FileFinderEntry::nativePath).

// The native path for file-system calls.
base::FilePath ToFilePath(const base::string16& path);

// The running program's file.
base::string16 GetModuleFilePath();
// The path without its last component: "C:\app.exe" -> "C:\",
// "/opt/t/Vesterly" -> "/opt/t", "app.exe" -> "".
base::string16 GetParentFolder(const base::string16& path);
// Appends |more| with exactly one separator between (leading separators of
// |more| ignored) and resolves "." and ".."; for a |base| beginning with
// '.', plain concatenation with a separator added when neither side has one.
base::string16 JoinPath(const base::string16& base, const base::string16& more);

// Folder queries; empty on failure.
base::string16 GetCurrentFolder();
// The temporary folder with a trailing separator.
base::string16 GetTempFolder();
// The special folder with this CSIDL number (desktop 0x00 and 0x10, common
// desktop 0x19, roaming application data 0x1A, local application data
// 0x1C); with |create| the folder and its missing parents are made.
base::string16 GetSpecialFolder(int csidl, bool create);

// Path tests.
bool PathExists(const base::string16& path);
bool IsFolder(const base::string16& path);
bool IsUncPath(const base::string16& path);       // "\\server\share"
bool IsUrlPath(const base::string16& path);       // "scheme:..."
bool IsRelativePath(const base::string16& path);  // no root, no drive
// Whether the folder of |path| lies in |folder| (components compared
// without case). False when either is empty.
bool IsInFolder(const base::string16& folder, const base::string16& path);
// Whether the full form of |prefix| is a leading run of components of the
// full form of |path|.
bool PathHasPrefix(const base::string16& path, const base::string16& prefix);

// Decomposition.
base::string16 GetFileName(const base::string16& path);
base::string16 GetFileTitle(const base::string16& path);
// The extension with its dot, or empty.
base::string16 GetFileExtension(const base::string16& path);
// The path without its extension, plus |extension| when it is not empty.
base::string16 ReplaceExtension(const base::string16& path,
                                const base::string16& extension);
// 0 when the path's extension equals |extension| without case (leading
// dots ignored on both sides), else the comparison's sign; -1 for a null
// |extension|.
int HasExtension(const base::string16& path, const char16_t* extension);
// "file:///C:/a%20b" / "file:///opt/a%20b"; a URL stays as it is.
base::string16 ToFileUrl(const base::string16& path);
// "\\" + the path without its leading separators.
base::string16 PrefixDoubleBackslash(const base::string16& path);
// "\\server\share\x" -> "\\server"; "C:\dir\f" -> "C:".
base::string16 GetFirstComponentWithSeparators(const base::string16& path);
base::string16 GetFirstComponent(const base::string16& path);
// What follows the first component, without leading separators.
base::string16 RemoveFirstComponent(const base::string16& path);
// The component that holds or follows |pos|; |pos| moves to its end.
// Empty at the end of the path.
base::string16 NextPathComponent(const base::string16& path, size_t& pos);

// Comparison.
// Relative paths are joined to the current folder; then canonicalised.
base::string16 GetFullPath(const base::string16& path);
// Resolves "." and "..", collapses repeated separators.
base::string16 CanonicalizePath(const base::string16& path);
// Case-insensitive comparison of the full forms.
int ComparePaths(const base::string16& a, const base::string16& b);
bool PathsEqual(const base::string16& a, const base::string16& b);
bool PathsDiffer(const base::string16& a, const base::string16& b);
// Component by component without case; 0 when one list runs out first.
int ComparePathComponents(const base::string16& a, const base::string16& b);

#endif  // COMMON_PATH_UTIL_H_
