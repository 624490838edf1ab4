// Text files: the encoding test and line readers over a file and over memory,
// and the INI parser that reads through them.
#include "common/byte_block.h"
#include "common/ini_document.h"
#include "common/ini_parser.h"
#include "common/text_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

bool HasBreak(const base::string16& line) {
  return line.find(u'\n') != base::string16::npos ||
         line.find(u'\r') != base::string16::npos;
}

// Reads every line; each read consumes at least one byte, so the count of
// lines is bounded by the size.
void ReadAllLines(CTextReader* reader, size_t size) {
  const int64_t start = reader->Tell();
  const uint32_t counted = reader->CountLines();
  FUZZ_CHECK(reader->Tell() == start);
  uint32_t read = 0;
  for (size_t calls = 0;; ++calls) {
    FUZZ_CHECK(calls <= size + 1);
    const int64_t before = reader->Tell();
    base::string16 line = reader->ReadLine();
    if (line.empty() && (reader->at_end() || reader->Tell() == before)) break;
    FUZZ_CHECK(!HasBreak(line));
    ++read;
  }
  FUZZ_CHECK(read == counted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::FilePath path = fuzz::WriteInput("input.ini", data, size);

  // The same bytes from a file and from memory read alike.
  CTextReader fromFile(path);
  ByteBlock block(data, static_cast<uint32_t>(size), true);
  CTextReader fromMemory(&block);
  FUZZ_CHECK(fromFile.encoding() == fromMemory.encoding());
  FUZZ_CHECK(fromFile.Size() == static_cast<int64_t>(size));
  ReadAllLines(&fromFile, size);
  ReadAllLines(&fromMemory, size);
  if (size > 0) {
    fromMemory.ReadLineAt(static_cast<int64_t>(data[0]) * 7 % static_cast<int64_t>(size));
    fromMemory.ReadLineAt(-1);
    fromMemory.ReadLineAt(static_cast<int64_t>(size) + 5);
  }

  CTextLineReader lines;
  lines.Open(path);
  size_t calls = 0;
  while (!lines.ReadLine().empty()) {
    FUZZ_CHECK(++calls <= size);
  }
  FUZZ_CHECK(lines.line_count() <= size);

  IniDocument document;
  IniParser parser;
  parser.set_document(&document);
  parser.Load(path);
  base::string16 serialized;
  parser.Serialize(&serialized);
  for (const auto& [name, section] : document.sections()) {
    for (const auto& [key, value] : section.values()) {
      // Keys are stored lower-cased.
      for (char16_t c : key) FUZZ_CHECK(!(c >= u'A' && c <= u'Z'));
      FUZZ_CHECK(!HasBreak(key) && !HasBreak(value));
    }
  }

  IniDocument fromText;
  IniParser textParser;
  textParser.set_document(&fromText);
  base::string16 wide;
  for (size_t i = 0; i + 1 < size; i += 2)
    wide.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  textParser.ParseText(wide);
  return 0;
}
