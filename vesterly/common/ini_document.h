#ifndef COMMON_INI_DOCUMENT_H_
#define COMMON_INI_DOCUMENT_H_

#include <map>

#include "base/strings/string16.h"

// Keys of a section, lower-cased (A-Z only), in code-unit order.
class IniSection {
 public:
  using ValueMap = std::map<base::string16, base::string16>;

  // The value of the key, or a shared empty string.
  const base::string16& GetValue(const base::string16& key) const;
  bool HasKey(const base::string16& key) const;
  bool SetValue(const base::string16& key, const base::string16& value);
  // True when a key was removed.
  bool RemoveKey(const base::string16& key);
  void Clear();

  // merge off: become a copy of |source|. merge on: add the keys of
  // |source|; existing keys take the source's value only with |overwrite|.
  void Merge(const IniSection& source, bool merge, bool overwrite);

  const ValueMap& values() const { return values_; }
  bool empty() const { return values_.empty(); }
  bool operator==(const IniSection& other) const = default;

 private:
  ValueMap values_;
};

// Named sections (exact, case-sensitive names) in code-unit order.
class IniDocument {
 public:
  using SectionMap = std::map<base::string16, IniSection>;

  // The section, or a shared empty one for a missing name.
  const IniSection& GetSection(const base::string16& name) const;
  IniSection* FindSection(const base::string16& name);
  const IniSection* FindSection(const base::string16& name) const;
  bool HasSection(const base::string16& name) const;

  // The shared empty string when the section or the key is missing.
  const base::string16& GetValue(const base::string16& section,
                                 const base::string16& key) const;
  // Creates the section when missing.
  bool SetValue(const base::string16& section, const base::string16& key,
                const base::string16& value);
  bool RemoveKey(const base::string16& section, const base::string16& key);
  bool RemoveSection(const base::string16& name);
  void Clear();

  const SectionMap& sections() const { return sections_; }

 private:
  SectionMap sections_;
};

// The shared empty objects returned for missing sections and keys.
const IniSection& EmptyIniSection();
const base::string16& EmptyIniValue();

#endif  // COMMON_INI_DOCUMENT_H_
