/*
 * Stores typed values and looks them up by name, without converting between types. The
 * dictionary's typed setters wrap their argument in a Value and go through Set; its typed getters
 * find the entry with Get and let the Value check the type. Text is held as UTF-8, so the 16-bit
 * overloads convert on the way in and out.
 */
#include "base/values.h"

#include "base/strings/utf_string_conversions.h"

namespace base {

Value::Value(StringPiece16 text) : data_(UTF16ToUTF8(text)) {}

bool Value::GetAsBoolean(bool* out) const {
  // get_if yields null unless the variant holds exactly a bool, so an integer 1 is not read as
  // true.
  if (const bool* v = std::get_if<bool>(&data_)) {
    *out = *v;
    return true;
  }
  return false;
}

bool Value::GetAsInteger(int* out) const {
  if (const int* v = std::get_if<int>(&data_)) {
    *out = *v;
    return true;
  }
  return false;
}

bool Value::GetAsDouble(double* out) const {
  // Integers are not widened: a value stored as the int 3 fails here, and a caller that accepts
  // both must also try GetAsInteger.
  if (const double* v = std::get_if<double>(&data_)) {
    *out = *v;
    return true;
  }
  return false;
}

bool Value::GetAsString(std::string* out) const {
  if (const std::string* v = std::get_if<std::string>(&data_)) {
    *out = *v;
    return true;
  }
  return false;
}

bool Value::GetAsString(string16* out) const {
  if (const std::string* v = std::get_if<std::string>(&data_)) {
    *out = UTF8ToUTF16(*v);
    return true;
  }
  return false;
}

// Also true for an entry whose value has type NONE.
bool DictionaryValue::HasKey(std::string_view name) const { return values_.find(name) != values_.end(); }

void DictionaryValue::Set(std::string_view name, Value value) {
  // The map's std::less<> lets find take the string_view directly, so a std::string key is built
  // only for a new name.
  auto it = values_.find(name);
  if (it != values_.end())
    it->second = std::move(value);
  else
    values_.emplace(std::string(name), std::move(value));
}

void DictionaryValue::SetBoolean(std::string_view name, bool value) { Set(name, Value(value)); }
void DictionaryValue::SetInteger(std::string_view name, int value) { Set(name, Value(value)); }
void DictionaryValue::SetDouble(std::string_view name, double value) { Set(name, Value(value)); }
void DictionaryValue::SetString(std::string_view name, std::string_view utf8) { Set(name, Value(utf8)); }
void DictionaryValue::SetString(std::string_view name, StringPiece16 value) { Set(name, Value(value)); }

const Value* DictionaryValue::Get(std::string_view name) const {
  auto it = values_.find(name);
  // Points into the map. It stays valid while other names are added or removed, shows the new
  // value after a Set on the same name, and dangles once this name is removed or the dictionary is
  // cleared.
  return it == values_.end() ? nullptr : &it->second;
}

bool DictionaryValue::GetBoolean(std::string_view name, bool* out) const {
  const Value* v = Get(name);
  return v && v->GetAsBoolean(out);
}

bool DictionaryValue::GetInteger(std::string_view name, int* out) const {
  const Value* v = Get(name);
  return v && v->GetAsInteger(out);
}

bool DictionaryValue::GetDouble(std::string_view name, double* out) const {
  const Value* v = Get(name);
  return v && v->GetAsDouble(out);
}

bool DictionaryValue::GetString(std::string_view name, std::string* out) const {
  const Value* v = Get(name);
  return v && v->GetAsString(out);
}

bool DictionaryValue::GetString(std::string_view name, string16* out) const {
  const Value* v = Get(name);
  return v && v->GetAsString(out);
}

bool DictionaryValue::Remove(std::string_view name) {
  auto it = values_.find(name);
  if (it == values_.end())
    return false;
  values_.erase(it);
  return true;
}

}  // namespace base
