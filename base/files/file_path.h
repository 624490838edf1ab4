#ifndef BASE_FILES_FILE_PATH_H_
#define BASE_FILES_FILE_PATH_H_

#include <string>
#include <string_view>

#include "base/strings/string16.h"

namespace base {

// A native path: UTF-8 text with '/' as the separator. Value type.
class FilePath {
 public:
  static constexpr char kSeparator = '/';
  static constexpr char kExtensionSeparator = '.';

  FilePath() = default;
  explicit FilePath(std::string_view utf8);

  // Wide text of the program; '\\' separators are turned into '/'.
  static FilePath FromUTF16(StringPiece16 path);

  const std::string& value() const { return path_; }
  string16 AsUTF16() const;
  bool empty() const { return path_.empty(); }
  bool IsAbsolute() const;

  // "/a/b/c" -> "/a/b"; "c" -> "."; "/" -> "/".
  FilePath DirName() const;
  // "/a/b/c" -> "c".
  FilePath BaseName() const;
  // Extension of the last component with its leading '.', or "".
  std::string Extension() const;
  FilePath RemoveExtension() const;
  // Adds ".ext" (a leading '.' in |ext| is optional).
  FilePath AddExtension(std::string_view ext) const;
  FilePath ReplaceExtension(std::string_view ext) const;

  // Joins one or more components; an empty component changes nothing.
  FilePath Append(std::string_view component) const;
  FilePath Append(const FilePath& component) const;
  FilePath Append(StringPiece16 component) const;

  // Removes trailing separators (but keeps a lone "/").
  FilePath StripTrailingSeparators() const;

  bool operator==(const FilePath& other) const = default;
  bool operator<(const FilePath& other) const { return path_ < other.path_; }

 private:
  std::string path_;
};

}  // namespace base

#endif  // BASE_FILES_FILE_PATH_H_
