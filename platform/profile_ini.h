#ifndef PLATFORM_PROFILE_INI_H_
#define PLATFORM_PROFILE_INI_H_

#include "base/files/file_path.h"
#include "base/strings/string16.h"

namespace plat {

// The profile functions over a UTF-8 INI file ("[section]" lines, "key=value"
// lines, ';' comments). Section and key names match without regard to ASCII
// letter case; values are taken without surrounding blanks and without one
// pair of surrounding quotes.

// The value of |key| in |section|, or |default_value| when the file, the
// section or the key is missing.
base::string16 GetPrivateProfileString(base::StringPiece16 section,
                                       base::StringPiece16 key,
                                       base::StringPiece16 default_value,
                                       const base::FilePath& file);

// The value read as an integer: |default_value| when the file, the section or
// the key is missing or the value is empty; otherwise the number its leading
// characters make (optional blanks, an optional sign, decimal digits), 0 when
// there are none.
int GetPrivateProfileInt(base::StringPiece16 section,
                         base::StringPiece16 key,
                         int default_value,
                         const base::FilePath& file);

// Sets |key| in |section| to |value|. Every other line of the file stays as it
// is; the file and the section are created when missing. The new content is
// written to a temporary sibling that then replaces the file, so a failure
// leaves the old file whole. False on failure.
bool WritePrivateProfileString(base::StringPiece16 section,
                               base::StringPiece16 key,
                               base::StringPiece16 value,
                               const base::FilePath& file);

}  // namespace plat

#endif  // PLATFORM_PROFILE_INI_H_
