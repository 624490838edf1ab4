/*
 * Keeps INI data in memory as a map of sections, each a map of keys to values. Keys are
 * lower-cased on the way in and again on lookup, so they match without case, while section names
 * are compared as given. Lookups that find nothing hand out shared empty objects, so reading adds
 * no entries, whereas setting a value through the document can add a section.
 */
#include "common/ini_document.h"

#include "common/string_util.h"

const IniSection& EmptyIniSection() {
  // Allocated once and never freed, so references handed out stay valid even while other statics
  // are destroyed at exit.
  static const IniSection* const empty = new IniSection;
  return *empty;
}

const base::string16& EmptyIniValue() {
  static const base::string16* const empty = new base::string16;
  return *empty;
}

// The reference points into the map and lasts until the key is removed or the map is cleared or
// replaced.
const base::string16& IniSection::GetValue(const base::string16& key) const {
  auto it = values_.find(ToLowerCopy(key));
  return it == values_.end() ? EmptyIniValue() : it->second;
}

bool IniSection::HasKey(const base::string16& key) const {
  return values_.count(ToLowerCopy(key)) != 0;
}

bool IniSection::SetValue(const base::string16& key,
                          const base::string16& value) {
  values_[ToLowerCopy(key)] = value;
  return true;
}

bool IniSection::RemoveKey(const base::string16& key) {
  return values_.erase(ToLowerCopy(key)) != 0;
}

void IniSection::Clear() {
  values_.clear();
}

void IniSection::Merge(const IniSection& source, bool merge, bool overwrite) {
  if (!merge) {
    if (&source != this)
      values_ = source.values_;
    return;
  }
  // The source's keys were lower-cased when they were set, so they go in unchanged; emplace leaves
  // an existing key alone.
  for (const auto& [key, value] : source.values_) {
    if (overwrite)
      values_[key] = value;
    else
      values_.emplace(key, value);
  }
}

const IniSection& IniDocument::GetSection(const base::string16& name) const {
  const IniSection* section = FindSection(name);
  return section ? *section : EmptyIniSection();
}

IniSection* IniDocument::FindSection(const base::string16& name) {
  auto it = sections_.find(name);
  return it == sections_.end() ? nullptr : &it->second;
}

const IniSection* IniDocument::FindSection(const base::string16& name) const {
  auto it = sections_.find(name);
  return it == sections_.end() ? nullptr : &it->second;
}

bool IniDocument::HasSection(const base::string16& name) const {
  return sections_.count(name) != 0;
}

const base::string16& IniDocument::GetValue(const base::string16& section,
                                            const base::string16& key) const {
  return GetSection(section).GetValue(key);
}

bool IniDocument::SetValue(const base::string16& section,
                           const base::string16& key,
                           const base::string16& value) {
  return sections_[section].SetValue(key, value);
}

// A section that loses its last key stays in the document, empty, until RemoveSection or Clear
// drops it.
bool IniDocument::RemoveKey(const base::string16& section,
                            const base::string16& key) {
  IniSection* found = FindSection(section);
  return found ? found->RemoveKey(key) : false;
}

bool IniDocument::RemoveSection(const base::string16& name) {
  return sections_.erase(name) != 0;
}

void IniDocument::Clear() {
  sections_.clear();
}
