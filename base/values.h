#ifndef BASE_VALUES_H_
#define BASE_VALUES_H_

#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "base/strings/string16.h"

namespace base {

// One typed value: bool, int, double or string (stored as UTF-8).
class Value {
 public:
  enum class Type { NONE, BOOLEAN, INTEGER, DOUBLE, STRING };

  Value() = default;
  explicit Value(bool v) : data_(v) {}
  explicit Value(int v) : data_(v) {}
  explicit Value(double v) : data_(v) {}
  explicit Value(std::string_view utf8) : data_(std::string(utf8)) {}
  explicit Value(const char* utf8) : data_(std::string(utf8)) {}
  explicit Value(StringPiece16 text);

  Type type() const { return static_cast<Type>(data_.index()); }
  bool is_none() const { return type() == Type::NONE; }

  // Each fails (false, |out| untouched) unless the value has that type.
  bool GetAsBoolean(bool* out) const;
  bool GetAsInteger(int* out) const;
  bool GetAsDouble(double* out) const;
  bool GetAsString(std::string* out) const;
  bool GetAsString(string16* out) const;

  bool operator==(const Value& other) const = default;

 private:
  std::variant<std::monostate, bool, int, double, std::string> data_;
};

// A map from an ASCII name to a typed value; iterates in name order.
class DictionaryValue {
 public:
  using Storage = std::map<std::string, Value, std::less<>>;
  using const_iterator = Storage::const_iterator;

  bool HasKey(std::string_view name) const;
  size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }
  void Clear() { values_.clear(); }

  // Setting a name replaces its value, whatever its type was.
  void Set(std::string_view name, Value value);
  void SetBoolean(std::string_view name, bool value);
  void SetInteger(std::string_view name, int value);
  void SetDouble(std::string_view name, double value);
  void SetString(std::string_view name, std::string_view utf8);
  void SetString(std::string_view name, StringPiece16 value);
  void SetString(std::string_view name, const char* utf8) { SetString(name, std::string_view(utf8)); }
  void SetString(std::string_view name, const char16_t* value) { SetString(name, StringPiece16(value)); }

  // Null when the name is absent.
  const Value* Get(std::string_view name) const;
  // Each fails (false, |out| untouched) on a missing name or another type.
  bool GetBoolean(std::string_view name, bool* out) const;
  bool GetInteger(std::string_view name, int* out) const;
  bool GetDouble(std::string_view name, double* out) const;
  bool GetString(std::string_view name, std::string* out) const;
  bool GetString(std::string_view name, string16* out) const;

  bool Remove(std::string_view name);

  const_iterator begin() const { return values_.begin(); }
  const_iterator end() const { return values_.end(); }

  bool operator==(const DictionaryValue& other) const = default;

 private:
  Storage values_;
};

}  // namespace base

#endif  // BASE_VALUES_H_
