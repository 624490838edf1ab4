#ifndef PROFILE_PROFILEBASE_H_
#define PROFILE_PROFILEBASE_H_

#include <string_view>

#include "base/files/file_path.h"
#include "base/strings/string16.h"
#include "base/values.h"

// Typed settings kept in memory and written to section "ProConfig" of the
// settings file. User-interface thread only.
class ProfileBase {
 public:
  ProfileBase();
  virtual ~ProfileBase();
  ProfileBase(const ProfileBase&) = delete;
  ProfileBase& operator=(const ProfileBase&) = delete;

  // Readers give false, 0 or an empty text for a missing setting or one of
  // another type.
  bool GetBoolean(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  base::string16 GetWideString(std::string_view name) const;
  void SetBoolean(std::string_view name, bool value);
  void SetInteger(std::string_view name, int value);
  void SetWideString(std::string_view name, const base::string16& value);

  // Writes every setting, in name order, as one key of "ProConfig": booleans
  // as "1"/"0", numbers as decimal text, strings unchanged. Other keys and
  // sections of the file stay.
  void Save();

  // One key of "ProConfig" in the settings file, bypassing the settings.
  base::string16 ReadString(std::string_view key) const;  // "" when missing
  int ReadInt(std::string_view key) const;                 // -1 when missing
  bool WriteString(std::string_view key, const base::string16& value) const;

  const base::FilePath& settings_file() const { return settingsFile_; }

 protected:
  base::DictionaryValue settings_;
  base::FilePath settingsFile_;
};

#endif  // PROFILE_PROFILEBASE_H_
