/*
 * Takes apart, joins, normalises and compares paths held as UTF-16 strings, and looks up a few
 * system folders. The text functions rest on local helpers: RootLength decides what counts as a
 * root, SeparatorOf picks the separator to write, and Components yields the pieces between
 * separators. ComparePaths and PathHasPrefix first send both sides through GetFullPath, so their
 * outcome for relative paths depends on the current folder; IsInFolder and ComparePathComponents
 * work on the text as given. The existence tests convert the text with ToFilePath before asking
 * the file system.
 */
#include "common/path_util.h"

#include <vector>

#include "base/base_paths.h"
#include "base/files/file_util.h"
#include "base/path_service.h"
#include "common/string_util.h"
#include "platform/special_folders.h"

namespace {

bool IsSep(char16_t c) {
  return c == u'\\' || c == u'/';
}

bool IsAsciiAlpha(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool HasDrive(const base::string16& path) {
  return path.size() >= 2 && IsAsciiAlpha(path[0]) && path[1] == u':';
}

// '/' for a native path (only '/' separators), else '\'.
char16_t SeparatorOf(const base::string16& path) {
  bool slash = path.find(u'/') != base::string16::npos;
  bool backslash = path.find(u'\\') != base::string16::npos;
  return slash && !backslash ? u'/' : u'\\';
}

size_t LastSep(const base::string16& path) {
  return path.find_last_of(u"\\/");
}

// Length of the root: leading separators, or "X:" with one separator.
size_t RootLength(const base::string16& path) {
  // "C:\a" gives 3, "C:a" gives 2, "\\server" gives 2, "/a" gives 1 and "a" gives 0.
  if (HasDrive(path))
    return path.size() > 2 && IsSep(path[2]) ? 3 : 2;
  size_t n = 0;
  while (n < path.size() && IsSep(path[n]))
    ++n;
  return n;
}

std::vector<base::string16> Components(const base::string16& path) {
  std::vector<base::string16> parts;
  StringSplit(parts, path, u"\\/");
  return parts;
}

// Whether |prefix|'s components lead |path|'s, compared without case.
bool ComponentsLead(const base::string16& prefix, const base::string16& path) {
  // Whole components are compared, so "C:\a" does not lead "C:\ab", though the strings share a
  // start.
  std::vector<base::string16> a = Components(prefix);
  std::vector<base::string16> b = Components(path);
  if (a.size() > b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (StringCompareNoCase(a[i], b[i]) != 0)
      return false;
  }
  // A rooted prefix only leads a path with the same kind of root.
  return (RootLength(prefix) > 0) == (RootLength(path) > 0);
}

base::string16 Utf16(const base::FilePath& path) {
  return path.AsUTF16();
}

}  // namespace

base::FilePath ToFilePath(const base::string16& path) {
  return base::FilePath::FromUTF16(path);
}

base::string16 GetModuleFilePath() {
  base::FilePath exe;
  if (!base::PathService::Get(base::FILE_EXE, &exe))
    return base::string16();
  return Utf16(exe);
}

base::string16 GetParentFolder(const base::string16& path) {
  // A trailing separator counts as the start of an empty last component: "C:\a\" gives "C:\a".
  size_t sep = LastSep(path);
  if (sep == base::string16::npos)
    return HasDrive(path) ? path.substr(0, 2) : base::string16();
  // Keep the root's separator: "/x" -> "/", "C:\x" -> "C:\".
  if (sep < RootLength(path))
    return path.substr(0, sep + 1);
  return path.substr(0, sep);
}

// Resolves the text with a stack of components and never looks at the disk, so symbolic links play
// no part. "C:\a\.\..\b\" pushes a, skips the dot, pops a and pushes b, giving "C:\b\" with its
// trailing separator kept.
base::string16 CanonicalizePath(const base::string16& path) {
  if (path.empty())
    return path;
  const char16_t sep = SeparatorOf(path);
  const size_t root_len = RootLength(path);
  base::string16 root = path.substr(0, root_len);
  for (char16_t& c : root) {
    if (IsSep(c))
      c = sep;
  }
  const bool rooted = root_len > 0 && (IsSep(root.back()) || HasDrive(path));
  std::vector<base::string16> kept;
  for (const base::string16& part : Components(path.substr(root_len))) {
    if (part == u".")
      continue;
    if (part == u"..") {
      // A ".." with nothing left to pop is dropped under a root, so "/../a" becomes "/a", but is
      // kept in a relative path, where "../../a" must still climb two levels.
      if (!kept.empty() && kept.back() != u"..")
        kept.pop_back();
      else if (!rooted)
        kept.push_back(part);
      continue;
    }
    kept.push_back(part);
  }
  base::string16 out = root;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0)
      out.push_back(sep);
    out += kept[i];
  }
  if (!kept.empty() && IsSep(path.back()))
    out.push_back(sep);
  // A relative path that cancels out, such as "a/..", means the current folder.
  if (out.empty())
    out = u".";
  return out;
}

base::string16 JoinPath(const base::string16& base, const base::string16& more) {
  const char16_t sep = SeparatorOf(base.empty() ? more : base);
  // The first character alone decides, so ".config" takes this branch as well as "." and ".."; the
  // result is not canonicalised and keeps its dots.
  if (!base.empty() && base[0] == u'.') {
    base::string16 out = base;
    if (!IsSep(out.back()) && !more.empty() && !IsSep(more[0]))
      out.push_back(sep);
    return out + more;
  }
  size_t skip = 0;
  while (skip < more.size() && IsSep(more[skip]))
    ++skip;
  base::string16 out = base;
  if (skip < more.size()) {
    if (!out.empty() && !IsSep(out.back()))
      out.push_back(sep);
    out.append(more, skip, base::string16::npos);
  }
  // Must come before CanonicalizePath, which would see mixed separators and turn the whole native
  // path to '\'. With this step "/opt/t" and "a\b" give "/opt/t/a/b".
  if (sep == u'/')
    StringReplaceChar(out, u'\\', u'/');
  return CanonicalizePath(out);
}

base::string16 GetCurrentFolder() {
  base::FilePath dir;
  return base::GetCurrentDirectory(&dir) ? Utf16(dir) : base::string16();
}

base::string16 GetTempFolder() {
  base::FilePath dir;
  if (!base::GetTempDir(&dir))
    return base::string16();
  base::string16 out = Utf16(dir.StripTrailingSeparators());
  if (out.empty() || out.back() != u'/')
    out.push_back(u'/');
  return out;
}

base::string16 GetSpecialFolder(int csidl, bool create) {
  plat::SpecialFolder which;
  switch (csidl) {
    case 0x00:  // desktop
    case 0x10:  // desktop directory
      which = plat::SpecialFolder::kDesktop;
      break;
    case 0x19:  // common desktop directory
      which = plat::SpecialFolder::kCommonDesktop;
      break;
    case 0x1A:  // roaming application data
      which = plat::SpecialFolder::kRoamingAppData;
      break;
    case 0x1C:  // local application data
      which = plat::SpecialFolder::kLocalAppData;
      break;
    default:
      return base::string16();
  }
  base::FilePath dir = plat::GetSpecialFolder(which);
  if (dir.empty())
    return base::string16();
  dir = dir.StripTrailingSeparators();
  if (create && !base::DirectoryExists(dir))
    plat::CreateUserFolder(dir);
  return Utf16(dir);
}

bool PathExists(const base::string16& path) {
  return !path.empty() && base::PathExists(ToFilePath(path));
}

bool IsFolder(const base::string16& path) {
  return !path.empty() && base::DirectoryExists(ToFilePath(path));
}

bool IsUncPath(const base::string16& path) {
  return path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\';
}

bool IsUrlPath(const base::string16& path) {
  size_t colon = path.find(u':');
  // At least two characters must precede the colon, which keeps a drive such as "C:\a" from
  // passing as a scheme.
  if (colon == base::string16::npos || colon < 2 || !IsAsciiAlpha(path[0]))
    return false;
  for (size_t i = 1; i < colon; ++i) {
    char16_t c = path[i];
    if (!IsAsciiAlpha(c) && !(c >= u'0' && c <= u'9') && c != u'+' &&
        c != u'-' && c != u'.')
      return false;
  }
  return true;
}

bool IsRelativePath(const base::string16& path) {
  return RootLength(path) == 0;
}

bool IsInFolder(const base::string16& folder, const base::string16& path) {
  if (folder.empty() || path.empty())
    return false;
  // Comparing the parent means that a folder does not lie in itself: for "C:\a" in "C:\a" the
  // parent "C:\" has fewer components. Files at any depth below the folder match.
  return ComponentsLead(folder, GetParentFolder(path));
}

bool PathHasPrefix(const base::string16& path, const base::string16& prefix) {
  if (path.empty() || prefix.empty())
    return false;
  return ComponentsLead(GetFullPath(prefix), GetFullPath(path));
}

base::string16 GetFileName(const base::string16& path) {
  size_t sep = LastSep(path);
  size_t start = sep == base::string16::npos ? 0 : sep + 1;
  // "C:app.exe" has no separator, so the drive is skipped here and "app.exe" remains.
  if (start < 2 && HasDrive(path))
    start = 2;
  return path.substr(start);
}

base::string16 GetFileExtension(const base::string16& path) {
  // The dot is sought in the file name only, so a dotted folder as in "v1.2/readme" gives no
  // extension. A name such as ".profile" is all extension, which leaves GetFileTitle with an empty
  // string.
  base::string16 name = GetFileName(path);
  size_t dot = name.rfind(u'.');
  return dot == base::string16::npos ? base::string16() : name.substr(dot);
}

base::string16 GetFileTitle(const base::string16& path) {
  base::string16 name = GetFileName(path);
  return name.substr(0, name.size() - GetFileExtension(name).size());
}

base::string16 ReplaceExtension(const base::string16& path,
                                const base::string16& extension) {
  // The new extension is appended as given, so it must bring its own dot.
  base::string16 out = path.substr(0, path.size() - GetFileExtension(path).size());
  return out + extension;
}

int HasExtension(const base::string16& path, const char16_t* extension) {
  if (!extension)
    return -1;
  base::string16 mine = GetFileExtension(path);
  if (!mine.empty())
    mine.erase(0, 1);
  base::string16 theirs(extension);
  if (!theirs.empty() && theirs[0] == u'.')
    theirs.erase(0, 1);
  int r = StringCompareNoCase(mine, theirs);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

base::string16 ToFileUrl(const base::string16& path) {
  if (path.empty() || IsUrlPath(path))
    return path;
  if (RootLength(path) == 0)
    return path;  // a relative path has no file URL
  base::string16 out = u"file://";
  // A native path brings the third slash itself; a drive path does not.
  if (HasDrive(path))
    out.push_back(u'/');
  for (char16_t c : path) {
    switch (c) {
      case u'\\':
        out.push_back(u'/');
        break;
      case u' ':
        out += u"%20";
        break;
      case u'#':
        out += u"%23";
        break;
      // Escaped as well, so that a name holding a literal "%20" becomes "%2520" and decodes back
      // to itself.
      case u'%':
        out += u"%25";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

base::string16 PrefixDoubleBackslash(const base::string16& path) {
  size_t skip = 0;
  while (skip < path.size() && IsSep(path[skip]))
    ++skip;
  return u"\\\\" + path.substr(skip);
}

base::string16 GetFirstComponentWithSeparators(const base::string16& path) {
  size_t start = 0;
  while (start < path.size() && IsSep(path[start]))
    ++start;
  size_t end = path.find_first_of(u"\\/", start);
  return path.substr(0, end == base::string16::npos ? path.size() : end);
}

base::string16 GetFirstComponent(const base::string16& path) {
  base::string16 first = GetFirstComponentWithSeparators(path);
  size_t start = 0;
  while (start < first.size() && IsSep(first[start]))
    ++start;
  return first.substr(start);
}

base::string16 RemoveFirstComponent(const base::string16& path) {
  size_t pos = GetFirstComponentWithSeparators(path).size();
  while (pos < path.size() && IsSep(path[pos]))
    ++pos;
  return path.substr(pos);
}

// Walks a path when called again with the same |pos|: "C:\dir\f" from 0 gives "C:" with |pos| at
// 2, "dir" with 6, "f" with 8, then an empty string.
base::string16 NextPathComponent(const base::string16& path, size_t& pos) {
  if (pos >= path.size()) {
    pos = path.size();
    return base::string16();
  }
  size_t start = pos;
  if (IsSep(path[start])) {
    while (start < path.size() && IsSep(path[start]))
      ++start;
  } else {
    // Inside a component, back up to its start, so |pos| 4 in "C:\dir\f" also gives "dir". A walk
    // does not repeat itself, since each call leaves |pos| on a separator or at the end.
    while (start > 0 && !IsSep(path[start - 1]))
      --start;
  }
  size_t end = path.find_first_of(u"\\/", start);
  if (end == base::string16::npos)
    end = path.size();
  pos = end;
  return path.substr(start, end - start);
}

base::string16 GetFullPath(const base::string16& path) {
  // An empty path is relative and yields the current folder; if that folder cannot be read, the
  // path is only canonicalised.
  if (IsRelativePath(path)) {
    base::string16 cwd = GetCurrentFolder();
    if (!cwd.empty())
      return JoinPath(cwd, path);
  }
  return CanonicalizePath(path);
}

int ComparePaths(const base::string16& a, const base::string16& b) {
  return StringCompareNoCase(GetFullPath(a), GetFullPath(b));
}

bool PathsEqual(const base::string16& a, const base::string16& b) {
  return ComparePaths(a, b) == 0;
}

bool PathsDiffer(const base::string16& a, const base::string16& b) {
  return ComparePaths(a, b) != 0;
}

int ComparePathComponents(const base::string16& a, const base::string16& b) {
  std::vector<base::string16> left = Components(a);
  std::vector<base::string16> right = Components(b);
  // Only the shared length is compared, so "a/b" and "a/b/c" give 0; a zero result does not prove
  // equality.
  for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
    int r = StringCompareNoCase(left[i], right[i]);
    if (r != 0)
      return r;
  }
  return 0;
}
