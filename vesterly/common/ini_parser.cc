/*
 * Turns INI text into entries of an IniDocument and prints the document back as text. Both Load
 * overloads wrap the path in a reader and feed its lines one at a time to ParseText, which can
 * also be called directly. The current section lives in the parser, so it carries over from one
 * line, and one call, to the next.
 */
#include "common/ini_parser.h"

#include <vector>

#include "common/ini_document.h"
#include "common/string_util.h"
#include "common/text_reader.h"

namespace {

const char16_t kBlanks[] = u" \t\r\n";

// Cuts the line at a single '#'; "##" stands for a literal '#'.
void RemoveComment(base::string16& line) {
  // For "a##b#c" the pair shrinks to one '#', the search goes on behind it, and the next single
  // '#' cuts the text to "a#b".
  size_t pos = line.find(u'#');
  while (pos != base::string16::npos) {
    if (pos + 1 < line.size() && line[pos + 1] == u'#') {
      line.erase(pos, 1);
      pos = line.find(u'#', pos + 1);
    } else {
      line.erase(pos);
      break;
    }
  }
}

}  // namespace

IniParser::IniParser() : lineBreaks_(u"\r\n") {}

bool IniParser::Load(const base::string16& path) {
  if (!document_)
    return false;
  CTextReader reader(path.c_str());
  return LoadFromReader(&reader);
}

bool IniParser::Load(const base::FilePath& path) {
  if (!document_)
    return false;
  CTextReader reader(path);
  return LoadFromReader(&reader);
}

bool IniParser::LoadFromReader(CTextReader* reader) {
  bool result = false;
  while (true) {
    base::string16 line = reader->ReadLine();
    if (line.empty())
      break;
    result = true;
    ParseText(line);
  }
  return result;
}

bool IniParser::ParseText(const base::string16& text) {
  if (!document_)
    return false;
  bool result = false;
  std::vector<base::string16> lines;
  StringSplit(lines, text, lineBreaks_);
  for (base::string16& line : lines) {
    StringStrip(line, kBlanks);
    // Blanks in front of a comment survive this step, so key and value are stripped again below.
    RemoveComment(line);
    if (line.empty())
      continue;
    if (line[0] == u'[') {
      std::vector<base::string16> pieces;
      if (StringSplit(pieces, line, u"[]") > 0)
        section_ = pieces[0];
      StringStrip(section_, kBlanks);
      if (!section_.empty())
        result = true;
      continue;
    }
    std::vector<base::string16> pieces;
    if (StringSplit(pieces, line, u"=", 1) == 0)
      continue;
    base::string16 key = pieces[0];
    StringStrip(key, kBlanks);
    base::string16 value;
    if (pieces.size() > 1) {
      value = pieces[1];
      StringStrip(value, kBlanks);
    }
    document_->SetValue(section_, key, value);
    result = true;
  }
  return result;
}

void IniParser::Serialize(base::string16* out) const {
  if (!document_ || !out)
    return;
  // The unnamed section sorts first, so its "[]" line is read back while a new parser's section_
  // is still empty.
  for (const auto& [name, section] : document_->sections()) {
    out->append(u"[").append(name).append(u"]\r\n");
    for (const auto& [key, value] : section.values())
      out->append(key).append(u"=").append(value).append(u"\r\n");
  }
}
