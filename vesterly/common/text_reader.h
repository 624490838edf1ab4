#ifndef COMMON_TEXT_READER_H_
#define COMMON_TEXT_READER_H_

#include <stdint.h>

#include "base/files/file_path.h"
#include "base/strings/string16.h"
#include "common/data_reader.h"

class ByteBlock;

enum class TextEncoding {
  NotText = 1,     // refused: not text
  SingleByte = 2,  // 8-bit text without byte-order mark
  Utf8 = 3,        // UTF-8 with its byte-order mark
  Utf16Le = 4,
  Utf16Be = 5,
};

// Reads text from a file or from a block in memory, recognising its
// encoding by the byte-order mark (EF BB BF, FF FE, FE FF) or, without one,
// by zero bytes in the first four (UTF-16). 8-bit text without a mark is
// refused when one of its first 256 bytes is outside 9, 10, 13 and
// 0x14..0x7F. Blank lines are never returned.
class CTextReader {
 public:
  CTextReader() = default;
  explicit CTextReader(const char16_t* path);
  explicit CTextReader(const base::FilePath& path);
  explicit CTextReader(const ByteBlock* block);
  virtual ~CTextReader() = default;
  CTextReader(const CTextReader&) = delete;
  CTextReader& operator=(const CTextReader&) = delete;

  // Opens the file at |path| when it is not empty, else the block. True
  // when a source was found and it holds text.
  virtual bool Open(const base::FilePath& path, const ByteBlock* block = nullptr);
  // The same for a wide path (may be null).
  bool Open(const char16_t* path, const ByteBlock* block = nullptr);

  // The next character (UTF-8 and 8-bit text: one byte), or 0 with the end
  // flag set.
  char16_t ReadChar();
  // The next non-empty line without its line break; empty only at the end.
  base::string16 ReadLine();
  // Seeks to the byte offset from the start, then ReadLine.
  base::string16 ReadLineAt(int64_t offset);
  // Lines ReadLine would still return; the position is kept.
  uint32_t CountLines();

  // On the current source (0 without one); Seek and Tell clear the end flag.
  int64_t Seek(int64_t offset, int origin);
  int64_t Tell();
  int64_t Size();

  TextEncoding encoding() const { return encoding_; }
  bool at_end() const { return atEnd_; }

 protected:
  DataReader* source() const { return source_; }

 private:
  DataReader* source_ = nullptr;
  BinaryDataReader memoryReader_;
  FileDataReader fileReader_;
  TextEncoding encoding_ = TextEncoding::SingleByte;
  bool atEnd_ = false;
};

// A line reader that decodes the text in blocks of 64 KiB; a line that
// spans two blocks comes out as two lines. Counts the line breaks passed.
class CTextLineReader : public CTextReader {
 public:
  CTextLineReader() = default;
  explicit CTextLineReader(const char16_t* path);

  bool Open(const base::FilePath& path, const ByteBlock* block = nullptr) override;
  using CTextReader::Open;

  // The next non-empty line; empty at the end (and for data that is not
  // text).
  base::string16 ReadLine();
  uint32_t line_count() const { return lineCount_; }

 private:
  base::string16 buffer_;
  uint32_t bufferPos_ = 0;
  uint32_t lineCount_ = 0;
};

#endif  // COMMON_TEXT_READER_H_
