/*
 * Keeps typed settings in memory and copies them to the file at settingsFile_ when Save runs. The
 * constructor leaves that path empty, so a derived class has to set it before anything here
 * touches the file. ReadString, ReadInt and WriteString use the same section and file but neither
 * look at nor change settings_.
 */
#include "Profile/ProfileBase.h"

#include <stdint.h>

#include "base/strings/string_number_conversions.h"
#include "base/strings/utf_string_conversions.h"
#include "platform/profile_ini.h"

namespace {
constexpr char16_t kSection[] = u"ProConfig";
}  // namespace

ProfileBase::ProfileBase() = default;

ProfileBase::~ProfileBase() = default;

bool ProfileBase::GetBoolean(std::string_view name) const {
  bool value = false;
  settings_.GetBoolean(name, &value);
  return value;
}

int ProfileBase::GetInteger(std::string_view name) const {
  int value = 0;
  settings_.GetInteger(name, &value);
  return value;
}

base::string16 ProfileBase::GetWideString(std::string_view name) const {
  base::string16 value;
  settings_.GetString(name, &value);
  return value;
}

void ProfileBase::SetBoolean(std::string_view name, bool value) {
  settings_.SetBoolean(name, value);
}

void ProfileBase::SetInteger(std::string_view name, int value) {
  settings_.SetInteger(name, value);
}

void ProfileBase::SetWideString(std::string_view name, const base::string16& value) {
  settings_.SetString(name, base::StringPiece16(value));
}

void ProfileBase::Save() {
  for (const auto& [name, value] : settings_) {
    base::string16 text;
    bool flag = false;
    int number = 0;
    double real = 0;
    // GetAsDouble also accepts an integer, so integers are tested first. A double loses its
    // fraction, 2.9 becoming "2", and a value of none of the four types is skipped.
    if (value.GetAsBoolean(&flag))
      text = flag ? u"1" : u"0";
    else if (value.GetAsInteger(&number))
      text = base::NumberToString16(number);
    else if (value.GetAsDouble(&real))
      text = base::Int64ToString16(static_cast<int64_t>(real));
    else if (!value.GetAsString(&text))
      continue;
    plat::WritePrivateProfileString(kSection, base::ASCIIToUTF16(name), text,
                                    settingsFile_);
  }
}

base::string16 ProfileBase::ReadString(std::string_view key) const {
  return plat::GetPrivateProfileString(kSection, base::ASCIIToUTF16(key), u"",
                                       settingsFile_);
}

int ProfileBase::ReadInt(std::string_view key) const {
  return plat::GetPrivateProfileInt(kSection, base::ASCIIToUTF16(key), -1,
                                    settingsFile_);
}

// Since settings_ stays as it was, a later Save overwrites a key that is also set there: with 1 in
// memory, a "3" written here lasts until Save.
bool ProfileBase::WriteString(std::string_view key, const base::string16& value) const {
  return plat::WritePrivateProfileString(kSection, base::ASCIIToUTF16(key), value,
                                         settingsFile_);
}
