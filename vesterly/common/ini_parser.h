#ifndef COMMON_INI_PARSER_H_
#define COMMON_INI_PARSER_H_

#include "base/files/file_path.h"
#include "base/strings/string16.h"

class IniDocument;

// Fills an IniDocument from INI text and writes it back. The owner sets the
// document before use.
//
// Text rules: lines are split at CR/LF, blank lines vanish; '#' starts a
// comment and "##" stands for a literal '#'; "[name]" selects a section
// (text behind ']' is ignored, "[]" keeps the current one); other lines are
// "key = value" split at the first '=' (a line without '=' stores the key
// with an empty value). Keys are lower-cased; later values replace earlier.
class IniParser {
 public:
  IniParser();

  void set_document(IniDocument* document) { document_ = document; }
  IniDocument* document() const { return document_; }

  // Reads a text file line by line (encoding recognised by CTextReader).
  // True when the file had content or any line counted; false without a
  // document or for a missing, empty or non-text file.
  bool Load(const base::string16& path);
  bool Load(const base::FilePath& path);

  // True when a line set a non-empty section name or stored a value.
  bool ParseText(const base::string16& text);

  // Appends "[name]\r\n" and "key=value\r\n" lines of the whole document.
  void Serialize(base::string16* out) const;

 private:
  bool LoadFromReader(class CTextReader* reader);

  IniDocument* document_ = nullptr;
  base::string16 section_;
  base::string16 lineBreaks_;
};

#endif  // COMMON_INI_PARSER_H_
