/*
 * Takes paths apart and joins them purely as text, without asking the file system. Most operations
 * strip trailing separators first, so "/a/b/" and "/a/b" name the same last component. The
 * extension methods build on each other: RemoveExtension cuts what Extension finds, and
 * ReplaceExtension removes before it adds.
 */
#include "base/files/file_path.h"

#include "base/strings/utf_string_conversions.h"

namespace base {

namespace {

// Position of the last '.' of the last component that starts an extension
// ("." and ".." have none; a leading dot of a hidden file is not one).
bool IsDotOrDotDot(std::string_view name) {
  // The emptiness test is needed because find_first_not_of also returns npos for an empty name.
  return name.size() <= 2 && name.find_first_not_of('.') == std::string_view::npos && !name.empty();
}

std::string::size_type ExtensionPos(const std::string& base) {
  if (IsDotOrDotDot(base))
    return std::string::npos;
  auto dot = base.rfind(FilePath::kExtensionSeparator);
  // In "a.tar.gz" the last dot is at 5, so the extension is ".gz"; in ".profile" it is at 0, so
  // there is none.
  if (dot == std::string::npos || dot == 0)
    return std::string::npos;
  return dot;
}

}  // namespace

FilePath::FilePath(std::string_view utf8) : path_(utf8) {}

FilePath FilePath::FromUTF16(StringPiece16 path) {
  std::string utf8 = UTF16ToUTF8(path);
  // Replacing single bytes is sound in UTF-8, where a multi-byte character never contains an ASCII
  // byte.
  for (char& c : utf8)
    if (c == '\\')
      c = kSeparator;
  return FilePath(utf8);
}

string16 FilePath::AsUTF16() const { return UTF8ToUTF16(path_); }

bool FilePath::IsAbsolute() const { return !path_.empty() && path_[0] == kSeparator; }

FilePath FilePath::StripTrailingSeparators() const {
  std::string p = path_;
  while (p.size() > 1 && p.back() == kSeparator)
    p.pop_back();
  return FilePath(p);
}

FilePath FilePath::DirName() const {
  std::string p = StripTrailingSeparators().path_;
  // For "/a//b" the last slash is at 3; the loop moves it back to 2, and the result is "/a". For
  // "/a" it is at 0, which gives the root.
  auto slash = p.rfind(kSeparator);
  if (slash == std::string::npos)
    return FilePath(".");
  // Keep a lone root; drop the separators before the last component.
  while (slash > 0 && p[slash - 1] == kSeparator)
    --slash;
  if (slash == 0)
    return FilePath("/");
  return FilePath(p.substr(0, slash));
}

FilePath FilePath::BaseName() const {
  std::string p = StripTrailingSeparators().path_;
  if (p == "/")
    return FilePath(p);
  auto slash = p.rfind(kSeparator);
  if (slash == std::string::npos)
    return FilePath(p);
  return FilePath(p.substr(slash + 1));
}

std::string FilePath::Extension() const {
  std::string base = BaseName().path_;
  auto dot = ExtensionPos(base);
  return dot == std::string::npos ? std::string() : base.substr(dot);
}

FilePath FilePath::RemoveExtension() const {
  std::string ext = Extension();
  if (ext.empty())
    return *this;
  std::string p = StripTrailingSeparators().path_;
  // The extension is the tail of the stripped path, so its length is enough: "/a/b.txt/" becomes
  // "/a/b.txt", and 8 - 4 characters leave "/a/b".
  return FilePath(p.substr(0, p.size() - ext.size()));
}

FilePath FilePath::AddExtension(std::string_view ext) const {
  if (ext.empty() || ext == ".")
    return *this;
  std::string p = StripTrailingSeparators().path_;
  std::string base = BaseName().path_;
  // "", ".", ".." and "/" have no name to extend; the empty path returned signals this.
  if (base.empty() || IsDotOrDotDot(base) || (base.size() == 1 && base[0] == kSeparator))
    return FilePath();
  // One dot on either side is enough: "a" with "txt" and "a." with "txt" both give "a.txt".
  if (ext[0] != kExtensionSeparator && p.back() != kExtensionSeparator)
    p.push_back(kExtensionSeparator);
  p.append(ext);
  return FilePath(p);
}

FilePath FilePath::ReplaceExtension(std::string_view ext) const {
  FilePath without = RemoveExtension();
  if (ext.empty() || ext == ".")
    return without;
  return without.AddExtension(ext);
}

FilePath FilePath::Append(std::string_view component) const {
  if (component.empty())
    return *this;
  // The component is returned as it is here, so an absolute one stays absolute.
  if (path_.empty() || path_ == ".")
    return FilePath(component);
  std::string p = path_;
  if (p.back() != kSeparator)
    p.push_back(kSeparator);
  // Leading separators are dropped, so "/a" joined with "/b" gives "/a/b" and does not restart at
  // the root.
  size_t skip = 0;
  while (skip < component.size() && component[skip] == kSeparator)
    ++skip;
  p.append(component.substr(skip));
  return FilePath(p);
}

FilePath FilePath::Append(const FilePath& component) const { return Append(component.path_); }

FilePath FilePath::Append(StringPiece16 component) const {
  return Append(FilePath::FromUTF16(component));
}

}  // namespace base
