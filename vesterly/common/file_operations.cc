/*
 * Works on files and folders named by wide paths, which are turned into native paths before the
 * system is called. Deleting and measuring trees is left to FileFinder, with small callbacks that
 * add to a counter passed as user data. Deletion judges the path with lstat, so a link to a folder
 * is handled as a link and not as the tree behind it. The rest writes launchers, opens folders on
 * the desktop and looks for free names.
 */
#include "common/file_operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/files/file_util.h"
#include "common/file_finder.h"
#include "common/number_text.h"
#include "common/path_util.h"
#include "common/string_encoding.h"
#include "platform/shell_open.h"
#include "platform/storage/volumes.h"

namespace {

// MakeUniqueName gives up after this many taken names.
constexpr int kMaxUniqueTries = 100000;

// An empty path stays an empty string, which the callers test for before they go on.
std::string Native(const base::string16& path) {
  return path.empty() ? std::string() : ToFilePath(path).value();
}

bool IsLink(const std::string& native) {
  struct stat st;
  return lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// "D:": a drive letter and its colon alone.
bool IsBareDrive(const base::string16& path) {
  return path.size() == 2 && path[1] == u':' &&
         ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

bool IsRealFolder(const std::string& native) {
  struct stat st;
  return lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The mode of a file or folder never keeps it from being deleted here (that
// is its folder's business), so one try is all there is.
bool DeleteNative(const std::string& native) {
  // unlink does not remove folders on Linux, so a folder that reaches this point is left alone and
  // reported as a failure.
  return !native.empty() && unlink(native.c_str()) == 0;
}

bool RemoveNativeFolder(const std::string& native) {
  return !native.empty() && rmdir(native.c_str()) == 0;
}

// Files go on their own visit, folders on the leaving visit, when their contents have already been
// handled. rmdir refuses a folder that still holds something, which is what keeps folders with
// unselected files. A failure is just not counted, and the walk goes on to the other entries.
int DeleteVisit(const FileFinderEntry& entry, void* user_data) {
  int* deleted = static_cast<int*>(user_data);
  if (!entry.findData) {
    if (RemoveNativeFolder(entry.nativePath.value()))
      ++*deleted;
  } else if (!entry.findData->IsFolder() && entry.selected) {
    if (DeleteNative(entry.nativePath.value()))
      ++*deleted;
  }
  return kFileFinderContinue;
}

int SizeVisit(const FileFinderEntry& entry, void* user_data) {
  // The leaving visit has no data, so the test also keeps it from being read through a null
  // pointer.
  if (entry.findData)
    *static_cast<int64_t*>(user_data) += static_cast<int64_t>(entry.findData->size);
  return kFileFinderContinue;
}

// Desktop-entry value: newlines and backslashes escaped.
std::string EntryValue(const base::string16& text) {
  std::string out;
  // Working byte by byte is fine in UTF-8, where the bytes of a multi-byte character never equal
  // these ASCII characters.
  for (char c : WideToUtf8(text)) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// The program of an Exec line, quoted, with '%' doubled.
std::string ExecProgram(const std::string& program) {
  // Inside the quotes these four characters need a backslash, and a lone '%' would start a field
  // code. The name a$b% becomes "a\$b%%", quotes included.
  std::string out = "\"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\')
      out.push_back('\\');
    out.push_back(c);
    if (c == '%')
      out.push_back('%');
  }
  return out + "\"";
}

}  // namespace

bool EnsureFolder(const base::string16& path) {
  const std::string native = Native(path);
  if (native.empty())
    return false;
  struct stat st;
  // stat follows links, so a link to an existing folder counts as a folder.
  if (stat(native.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode);
  return base::CreateDirectory(base::FilePath(native));
}

bool SetNormalAttributes(const base::string16& path) {
  const std::string native = Native(path);
  struct stat st;
  // chmod would follow a link and change its target, so links are refused first.
  if (native.empty() || lstat(native.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
    return false;
  // The other permission bits are kept: 0444 becomes 0644.
  return chmod(native.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool DeleteFileForced(const base::string16& path) {
  return DeleteNative(Native(path));
}

bool RemoveFolder(const base::string16& path) {
  return RemoveNativeFolder(Native(path));
}

bool DeleteTree(const base::string16& path) {
  // A link to a folder is refused here, before anything behind it could be walked.
  if (!IsRealFolder(Native(path)))
    return false;
  int deleted = 0;  // every name is selected
  FileFinder(&DeleteVisit, &deleted).Walk(path);
  // The walk does not visit its starting folder, so that one is removed separately. This fails if
  // anything below could not be deleted, and so reports for the whole tree.
  return RemoveFolder(path);
}

int DeletePath(const base::string16& path, bool recursive,
               const base::string16& patterns, const char16_t* second_patterns) {
  const std::string native = Native(path);
  if (native.empty())
    return 0;
  // Whatever is not a real folder, a link to one included, is deleted as a single entry, and the
  // patterns are not consulted.
  if (!IsRealFolder(native))
    return DeleteFileForced(path) ? 1 : 0;
  int deleted = 0;
  if (recursive)
    FileFinder(&DeleteVisit, &deleted, patterns, second_patterns).Walk(path);
  // For a folder holding a.tmp and b.txt and the pattern "*.tmp", a.tmp goes, the folder stays
  // because of b.txt, and the result is 1. Without |recursive| only an empty folder can go.
  return (RemoveFolder(path) ? 1 : 0) + deleted;
}

int64_t GetPathSize(const base::string16& path) {
  if (IsBareDrive(path)) {
    uint64_t total = 0;
    // The result is signed and -1 means unknown, so a total that does not fit is reported as
    // unknown as well.
    if (!plat::GetDiskFreeSpaceEx(path, nullptr, &total, nullptr) || total > INT64_MAX)
      return -1;
    return static_cast<int64_t>(total);
  }
  const std::string native = Native(path);
  if (native.empty())
    return -1;
  // A link does not get here: open below follows it, so the size is that of its target. Inside a
  // walk, a link adds only its own size.
  if (IsRealFolder(native)) {
    int64_t total = 0;
    FileFinder(&SizeVisit, &total).Walk(path);
    return total;
  }
  int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return -1;
  struct stat st;
  int64_t size = fstat(fd, &st) == 0 ? st.st_size : -1;
  close(fd);
  return size;
}

bool GetFileTimes(const base::string16& path, FileTimes* times) {
  const std::string native = Native(path);
  if (!times || native.empty() || access(native.c_str(), R_OK) != 0)
    return false;
  FileFindData data;
  if (!FileFinder::ReadFindData(path, &data))
    return false;
  // Written only after every check has passed, so |times| is left as it was on failure.
  times->creation = data.creationTime;
  times->lastAccess = data.lastAccessTime;
  times->lastWrite = data.lastWriteTime;
  return true;
}

uint64_t GetFileTimeByIndex(const base::string16& path, int index) {
  FileTimes times;
  if (!GetFileTimes(path, &times))
    return 0;
  switch (index) {
    case 1:
      return times.lastAccess;
    case 2:
      return times.lastWrite;
    default:
      return times.creation;
  }
}

bool MovePath(const base::string16& from, const base::string16& to) {
  if (from.empty() || to.empty())
    return false;
  return base::Move(ToFilePath(from), ToFilePath(to));
}

bool CopyPath(const base::string16& from, const base::string16& to) {
  if (from.empty() || to.empty())
    return false;
  return base::CopyFile(ToFilePath(from), ToFilePath(to));
}

bool CreateShortcut(const base::string16& target, const base::string16& shortcut,
                    const base::string16& arguments,
                    const base::string16& description, int /*show_command*/,
                    const base::string16& working_folder,
                    const base::string16& icon_path, int icon_index) {
  if (target.empty() || shortcut.empty())
    return false;
  std::string text = "[Desktop Entry]\nType=Application\nName=" +
                     EntryValue(GetFileTitle(shortcut)) + "\n";
  std::string exec = ExecProgram(ToFilePath(target).value());
  if (!arguments.empty()) {
    std::string args;
    // Arguments are not quoted, so their spaces still separate them; only '%' is doubled, turning
    // "50% -x" into "50%% -x".
    for (char c : WideToUtf8(arguments)) {
      args.push_back(c);
      if (c == '%')
        args.push_back('%');
    }
    exec += " " + args;
  }
  // The line needs two levels of escaping: ExecProgram's quoting first, then that of any entry
  // value, which a reader undoes in reverse order. A program /opt/a$b is quoted as "/opt/a\$b" and
  // written as "/opt/a\\$b".
  text += "Exec=" + EntryValue(Utf8ToWide(exec)) + "\n";
  if (!description.empty())
    text += "Comment=" + EntryValue(description) + "\n";
  if (!working_folder.empty())
    text += "Path=" + EntryValue(Utf8ToWide(ToFilePath(working_folder).value())) + "\n";
  if (!icon_path.empty() && icon_index >= 0)
    text += "Icon=" + EntryValue(Utf8ToWide(ToFilePath(icon_path).value())) + "\n";
  const base::FilePath file = ToFilePath(shortcut);
  if (!base::WriteFile(file, text))
    return false;
  // The result is not checked: true means that the text was written, even if the mode could not be
  // changed.
  chmod(file.value().c_str(), 0755);  // launchers must be executable
  return true;
}

bool ShowInExplorer(const base::string16& path) {
  if (path.empty())
    return false;
  if (IsFolder(path) || GetFileExtension(path).empty() || IsUncPath(path))
    return plat::ShellOpen(ToFilePath(path));
  return plat::ShellOpen(ToFilePath(GetParentFolder(path)));
}

base::string16 MakeUniqueName(const base::string16& folder,
                              const base::string16& prefix,
                              const base::string16& extension, int first) {
  // 64 bits wide, so that counting up from a |first| near the largest int does not overflow.
  int64_t n = first;
  for (int i = 0; i < kMaxUniqueTries; ++i, ++n) {
    base::string16 candidate =
        ReplaceExtension(JoinPath(folder, prefix + Int64ToWide(n)), extension);
    // The link test makes a link count as taken even when its target is missing. Nothing is
    // created here, so the name is known to be free only at this moment.
    if (!PathExists(candidate) && !IsLink(Native(candidate)))
      return candidate;
  }
  return base::string16();
}

base::string16 MakeUniqueSiblingName(const base::string16& path) {
  if (!PathExists(path) && !IsLink(Native(path)))
    return path;
  const base::string16 folder = GetParentFolder(path);
  const base::string16 title = GetFileTitle(path);
  const base::string16 extension = GetFileExtension(path);
  for (int n = 0; n < kMaxUniqueTries; ++n) {
    // No dot is added, so |extension| has to bring its own. If photo.jpg and photo0.jpg exist, the
    // result is photo1.jpg.
    base::string16 name = title + IntToWide(n) + extension;
    // A path without a folder gives a bare name again, not one joined to an empty folder.
    base::string16 candidate = folder.empty() ? name : JoinPath(folder, name);
    if (!PathExists(candidate) && !IsLink(Native(candidate)))
      return candidate;
  }
  return base::string16();
}
