/*
 * Reads and edits INI settings in UTF-8 files through calls modelled on the Windows
 * private-profile functions. A call starts from the disk: the file is read whole, split into
 * lines, and searched for the section and then the key. A write changes only the lines it needs,
 * joins the list again and swaps the result in by rename, so comments, blank lines and line ends
 * elsewhere survive. No lock spans the read and the rename, so callers must keep writes to one
 * file from overlapping.
 */
#include "platform/profile_ini.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <string>
#include <vector>

#include "base/strings/string_util.h"
#include "base/strings/utf_string_conversions.h"

namespace plat {

namespace {

constexpr char kBlanks[] = " \t";

// One line of the file: its text without the line end, and the line end.
struct Line {
  std::string text;
  std::string end;
};

// kMissing is kept apart from kFailed because a write may start a new file when there is none, but
// must not replace one it could not read.
enum class ReadResult { kOk, kMissing, kFailed };

ReadResult ReadWholeFile(const std::string& path, std::string* out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  out->clear();
  char buffer[16384];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof(buffer));
    // A signal interrupted the read before any data came; trying again loses nothing.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return ReadResult::kFailed;
    }
    if (n == 0) break;
    out->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return ReadResult::kOk;
}

// Joining text and end of the lines in order gives back |content| byte for byte, which the write
// path relies on. "a\r\nb" becomes {"a", "\r\n"} and {"b", ""}; a final line end adds no empty
// line after it.
std::vector<Line> SplitLines(const std::string& content) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < content.size()) {
    const size_t nl = content.find('\n', pos);
    const size_t end = nl == std::string::npos ? content.size() : nl;
    Line line;
    line.text = content.substr(pos, end - pos);
    const bool cr = !line.text.empty() && line.text.back() == '\r';
    if (cr) line.text.pop_back();
    if (nl != std::string::npos)
      line.end = cr ? "\r\n" : "\n";
    else if (cr)
      line.end = "\r";
    pos = nl == std::string::npos ? content.size() : nl + 1;
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string Trim(std::string_view s) { return base::TrimString(s, kBlanks); }

// Folds only the ASCII letters, independent of the locale; other UTF-8 bytes must match exactly.
bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The line's text with a byte-order mark removed from the first line.
std::string LineText(const std::vector<Line>& lines, size_t i) {
  static const std::string kBom = "\xEF\xBB\xBF";
  // With the mark left in place, a "[section]" on the first line would not begin with '[' and
  // would be missed. Only the returned copy is stripped, so a rewrite keeps the mark.
  if (i == 0 && lines[0].text.compare(0, kBom.size(), kBom) == 0)
    return lines[0].text.substr(kBom.size());
  return lines[i].text;
}

// The name of a "[name]" line, or false.
bool SectionName(const std::string& raw, std::string* name) {
  std::string text = Trim(raw);
  if (text.empty() || text[0] != '[') return false;
  // Text after the bracket is ignored, and without a closing bracket the rest of the line is the
  // name: "[abc" gives "abc".
  size_t close = text.find(']');
  *name = Trim(text.substr(1, close == std::string::npos ? std::string::npos
                                                         : close - 1));
  return true;
}

// The key and value of a "key=value" line, or false.
bool KeyValue(const std::string& raw, std::string* key, std::string* value) {
  std::string text = Trim(raw);
  if (text.empty() || text[0] == ';') return false;
  // The first '=' splits the line, so "a=b=c" has the key "a" and the value "b=c".
  size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(text.substr(0, eq));
  *value = Trim(text.substr(eq + 1));
  return true;
}

// Index of the first "[section]" line, or npos.
size_t FindSection(const std::vector<Line>& lines, const std::string& section) {
  // Since the first match is returned, a later section of the same name is reached by neither
  // reads nor writes.
  std::string name;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (SectionName(LineText(lines, i), &name) && EqualsNoCase(name, section))
      return i;
  }
  return std::string::npos;
}

// Index of the line just past the section that starts at |header|.
size_t SectionEnd(const std::vector<Line>& lines, size_t header) {
  std::string name;
  size_t i = header + 1;
  while (i < lines.size() && !SectionName(lines[i].text, &name)) ++i;
  return i;
}

// Leaves |value| untouched when it returns false. The first matching key in the section wins.
bool LookUp(const base::FilePath& file, const std::string& section,
            const std::string& key, std::string* value) {
  if (section.empty() || key.empty()) return false;
  std::string content;
  if (ReadWholeFile(file.value(), &content) != ReadResult::kOk) return false;
  std::vector<Line> lines = SplitLines(content);
  size_t header = FindSection(lines, section);
  if (header == std::string::npos) return false;
  size_t end = SectionEnd(lines, header);
  std::string k, v;
  for (size_t i = header + 1; i < end; ++i) {
    if (KeyValue(lines[i].text, &k, &v) && EqualsNoCase(k, key)) {
      // One pair of matching quotes is removed after the blanks outside it were trimmed, so
      // quoting is how a value keeps outer blanks. The length check leaves a lone quote as it is.
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') &&
          v.back() == v.front())
        v = v.substr(1, v.size() - 2);
      *value = v;
      return true;
    }
  }
  return false;
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since retrying without progress could loop forever.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes |data| to a new sibling of |path| and renames it over |path|.
bool ReplaceFile(const std::string& path, const std::string& data) {
  static std::atomic<unsigned> counter{0};
  struct stat st;
  mode_t mode = 0666;
  bool existed = stat(path.c_str(), &st) == 0;
  if (existed) mode = st.st_mode & 07777;
  std::string temp;
  int fd = -1;
  // O_EXCL refuses a name already taken; then the counter gives the next one. The temporary file
  // sits beside |path| because rename cannot cross file systems.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = path + "." + std::to_string(getpid()) + "." +
           std::to_string(counter++) + ".tmp";
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data);
  if (ok && existed) {
    // The mode given to open was cut by the umask, so the old file's permissions are set again in
    // full.
    fchmod(fd, mode);
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Only root may hand a file to another owner; keeping ours is fine.
    }
  }
  // The data must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  ok = ok && fsync(fd) == 0;
  // close stands first so that it runs even after an earlier failure.
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

base::string16 GetPrivateProfileString(base::StringPiece16 section,
                                       base::StringPiece16 key,
                                       base::StringPiece16 default_value,
                                       const base::FilePath& file) {
  std::string value;
  // The default stands in only for a value that cannot be looked up; a line "key=" yields an empty
  // string.
  if (!LookUp(file, base::UTF16ToUTF8(section), base::UTF16ToUTF8(key), &value))
    return base::string16(default_value);
  return base::UTF8ToUTF16(value);
}

int GetPrivateProfileInt(base::StringPiece16 section,
                         base::StringPiece16 key,
                         int default_value,
                         const base::FilePath& file) {
  std::string value;
  if (!LookUp(file, base::UTF16ToUTF8(section), base::UTF16ToUTF8(key), &value) ||
      value.empty())
    return default_value;
  // Reads an optional sign and then digits up to the first other character: "12px" gives 12, and
  // "abc" gives 0, not the default.
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+'))
    negative = value[i++] == '-';
  long long number = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    number = number * 10 + (value[i] - '0');
    // Capping at INT_MAX + 1 prevents overflow on long digit runs yet still lets a negative value
    // reach INT_MIN; a positive one is brought down to INT_MAX below.
    if (number > static_cast<long long>(INT_MAX) + 1) number = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) number = -number;
  if (number > INT_MAX) number = INT_MAX;
  return static_cast<int>(number);
}

bool WritePrivateProfileString(base::StringPiece16 section,
                               base::StringPiece16 key,
                               base::StringPiece16 value,
                               const base::FilePath& file) {
  std::string section8 = base::UTF16ToUTF8(section);
  std::string key8 = base::UTF16ToUTF8(key);
  if (Trim(section8).empty() || Trim(key8).empty() || file.empty()) return false;
  std::string content;
  if (ReadWholeFile(file.value(), &content) == ReadResult::kFailed) return false;
  std::vector<Line> lines = SplitLines(content);
  // A single CRLF anywhere makes CRLF the style for added lines.
  std::string eol = content.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  Line entry{key8 + "=" + base::UTF16ToUTF8(value), eol};

  size_t header = FindSection(lines, section8);
  if (header == std::string::npos) {
    // Without this, a last line lacking a line end would run together with the new header.
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = eol;
    lines.push_back(Line{"[" + section8 + "]", eol});
    lines.push_back(entry);
  } else {
    size_t end = SectionEnd(lines, header);
    size_t found = std::string::npos;
    std::string k, v;
    for (size_t i = header + 1; i < end && found == std::string::npos; ++i) {
      if (KeyValue(lines[i].text, &k, &v) && EqualsNoCase(k, key8)) found = i;
    }
    if (found != std::string::npos) {
      // A replaced line keeps its own line end, so a file with mixed ends changes only in this
      // entry.
      entry.end = lines[found].end.empty() ? eol : lines[found].end;
      lines[found] = entry;
    } else {
      // After the last line of the section that is not blank.
      size_t at = end;
      while (at > header + 1 && Trim(lines[at - 1].text).empty()) --at;
      // For "[a]", "x=1", a blank line and "[b]", |end| is 3 and |at| drops to 2, so the entry
      // lands right below "x=1" and the blank line still separates the sections. In an empty
      // section |at - 1| is the header itself.
      if (lines[at - 1].end.empty()) lines[at - 1].end = eol;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    }
  }
  std::string out;
  out.reserve(content.size() + entry.text.size() + section8.size() + 8);
  for (const Line& line : lines) out += line.text + line.end;
  return ReplaceFile(file.value(), out);
}

}  // namespace plat
