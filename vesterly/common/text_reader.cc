/*
 * Opens a file or memory block as text, settles its encoding from the first bytes and hands out
 * lines. CTextReader works unit by unit through ReadChar, so the source's position is always its
 * reading position. CTextLineReader instead decodes a block at a time into buffer_ and serves
 * lines from bufferPos_, so its source runs ahead of the lines returned. Its ReadLine hides the
 * base one rather than overriding it, so a call through a CTextReader reference bypasses the
 * buffer. Open must succeed before lines can be read.
 */
#include "common/text_reader.h"

#include <string>

#include "common/byte_block.h"
#include "common/string_encoding.h"

namespace {

constexpr uint32_t kLineBlockBytes = 65536;

bool IsBreak(char16_t c) {
  return c == u'\n' || c == u'\r';
}

// Bytes allowed in the first 256 bytes of 8-bit text.
bool IsTextByte(uint8_t b) {
  // Bytes from 128 up are refused, so unmarked text with such a byte in the sample does not count
  // as text.
  return b == 9 || b == 10 || b == 13 || (b >= 20 && b <= 127);
}

}  // namespace

CTextReader::CTextReader(const char16_t* path) {
  Open(path, nullptr);
}

CTextReader::CTextReader(const base::FilePath& path) {
  Open(path, nullptr);
}

CTextReader::CTextReader(const ByteBlock* block) {
  Open(nullptr, block);
}

bool CTextReader::Open(const char16_t* path, const ByteBlock* block) {
  // A null or empty path becomes an empty FilePath, which makes the virtual Open go to the block.
  return Open(path && *path ? base::FilePath::FromUTF16(path) : base::FilePath(),
              block);
}

bool CTextReader::Open(const base::FilePath& path, const ByteBlock* block) {
  // Everything from an earlier Open is reset first, so a reader can be reused and keeps no old
  // source when nothing is found.
  encoding_ = TextEncoding::SingleByte;
  atEnd_ = false;
  source_ = nullptr;
  fileReader_.Close();
  memoryReader_.Attach(nullptr);

  if (!path.empty())
    fileReader_.Open(path);
  if (fileReader_.Size() != 0) {
    source_ = &fileReader_;
  } else {
    memoryReader_.Attach(block);
    if (memoryReader_.Size() > 0)
      source_ = &memoryReader_;
  }
  if (!source_)
    return false;

  uint8_t head[4] = {0, 0, 0, 0};
  source_->Read(head, 4, 4);
  int64_t skip = 0;
  if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
    encoding_ = TextEncoding::Utf8;
    skip = 3;
  } else if (head[0] == 0xEF && head[1] == 0xBB) {
    // The sample check below then refuses the data, since 0xEF is no text byte.
    encoding_ = TextEncoding::SingleByte;
  } else if (head[0] == 0xFF && head[1] == 0xFE) {
    encoding_ = TextEncoding::Utf16Le;
    skip = 2;
  } else if (head[0] == 0xFE && head[1] == 0xFF) {
    encoding_ = TextEncoding::Utf16Be;
    skip = 2;
  } else if (head[1] == 0 && head[3] == 0) {
    // ASCII characters in UTF-16 have a zero high byte: "Hi" is 48 00 69 00 in little-endian
    // order. There is no mark, so nothing is skipped.
    encoding_ = TextEncoding::Utf16Le;
  } else if (head[0] == 0 && head[2] == 0) {
    encoding_ = TextEncoding::Utf16Be;
  }
  source_->Seek(skip, DataReader::kBegin);
  atEnd_ = false;

  if (encoding_ == TextEncoding::SingleByte) {
    const int64_t start = source_->Tell();
    uint8_t sample[256];
    const uint32_t n = source_->Read(sample, sizeof(sample), sizeof(sample));
    for (uint32_t i = 0; i < n; ++i) {
      if (!IsTextByte(sample[i])) {
        encoding_ = TextEncoding::NotText;
        break;
      }
    }
    // Goes back so that the sampled bytes are still returned as text.
    source_->Seek(start, DataReader::kBegin);
    atEnd_ = false;
  }
  return encoding_ != TextEncoding::NotText;
}

char16_t CTextReader::ReadChar() {
  if (!source_ || encoding_ == TextEncoding::NotText) {
    // A source refused as NotText stays attached, so the encoding has to be tested as well as the
    // pointer.
    atEnd_ = true;
    return 0;
  }
  uint8_t bytes[2] = {0, 0};
  const uint32_t width =
      (encoding_ == TextEncoding::Utf16Le || encoding_ == TextEncoding::Utf16Be)
          ? 2
          : 1;
  if (source_->Read(bytes, width, width) == 0) {
    atEnd_ = true;
    return 0;
  }
  if (encoding_ == TextEncoding::Utf16Le)
    return static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
  if (encoding_ == TextEncoding::Utf16Be)
    return static_cast<char16_t>((bytes[0] << 8) | bytes[1]);
  // A zero in the data also returns 0; only atEnd_ tells it from the end.
  return bytes[0];
}

base::string16 CTextReader::ReadLine() {
  base::string16 line;
  std::string utf8;
  const bool is_utf8 = encoding_ == TextEncoding::Utf8;
  char16_t c = ReadChar();
  // Skips blank lines and also the LF of a CR LF pair, whose CR ended the previous line.
  while (!atEnd_ && IsBreak(c))
    c = ReadChar();
  while (!atEnd_ && !IsBreak(c)) {
    // A UTF-8 character may span several bytes, so the line is collected whole and converted once.
    // CR and LF bytes never occur inside a multi-byte character.
    if (is_utf8)
      utf8.push_back(static_cast<char>(c));
    else
      line.push_back(c);
    c = ReadChar();
  }
  if (is_utf8 && !utf8.empty())
    return Utf8ToWide(utf8);
  return line;
}

base::string16 CTextReader::ReadLineAt(int64_t offset) {
  // Offsets include the byte-order mark: marked UTF-8 text begins at 3, not 0.
  Seek(offset, DataReader::kBegin);
  return ReadLine();
}

uint32_t CTextReader::CountLines() {
  const int64_t start = Tell();
  uint32_t count = 0;
  // A UTF-8 line of bytes that all convert to nothing still counts.
  while (true) {
    const int64_t before = Tell();
    base::string16 line = ReadLine();
    // atEnd_ must be tested before Tell(), which clears it. A last line without a break sets the
    // flag too but is not empty, so it is still counted.
    if (line.empty() && (atEnd_ || Tell() == before))
      break;
    ++count;
  }
  Seek(start, DataReader::kBegin);
  return count;
}

int64_t CTextReader::Seek(int64_t offset, int origin) {
  atEnd_ = false;
  return source_ ? source_->Seek(offset, origin) : 0;
}

int64_t CTextReader::Tell() {
  atEnd_ = false;
  return source_ ? source_->Tell() : 0;
}

int64_t CTextReader::Size() {
  return source_ ? source_->Size() : 0;
}

CTextLineReader::CTextLineReader(const char16_t* path) {
  // Inside this constructor the virtual call reaches CTextLineReader::Open, not an override in a
  // further derived class.
  Open(path, nullptr);
}

bool CTextLineReader::Open(const base::FilePath& path, const ByteBlock* block) {
  buffer_.clear();
  bufferPos_ = 0;
  lineCount_ = 0;
  return CTextReader::Open(path, block);
}

base::string16 CTextLineReader::ReadLine() {
  if (!source() || encoding() == TextEncoding::NotText)
    return base::string16();
  while (true) {
    size_t pos = bufferPos_;
    while (pos < buffer_.size() && IsBreak(buffer_[pos])) {
      // CR LF counts once, because an LF right after a CR is passed over: "a\r\n\nb" adds 2.
      // Testing |pos| for 0 keeps the look back inside the buffer.
      if (buffer_[pos] == u'\r' || pos == 0 || buffer_[pos - 1] != u'\r')
        ++lineCount_;
      ++pos;
    }
    size_t end = pos;
    while (end < buffer_.size() && !IsBreak(buffer_[end]) && buffer_[end] != 0)
      ++end;
    if (end > pos) {
      bufferPos_ = static_cast<uint32_t>(end);
      return buffer_.substr(pos, end - pos);
    }
    // The block is used up: decode the next one.
    ByteBlock block(nullptr, kLineBlockBytes + 4, true);
    const uint32_t n =
        source()->Read(block.MutableData(), kLineBlockBytes, kLineBlockBytes);
    if (n == 0)
      return base::string16();
    const uint8_t* bytes = block.Data();
    base::string16 decoded;
    switch (encoding()) {
      case TextEncoding::SingleByte:
      case TextEncoding::Utf8:
        decoded = Utf8ToWide(reinterpret_cast<const char*>(bytes));
        break;
      case TextEncoding::Utf16Be:
      case TextEncoding::Utf16Le:
      default: {
        const bool big = encoding() == TextEncoding::Utf16Be;
        // Runs up to one unit past the |n| bytes read, at most to byte n + 1, which the four extra
        // bytes of the block cover.
        for (uint32_t i = 0; i + 1 < n + 2; i += 2) {
          char16_t unit = big ? static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1])
                              : static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
          if (unit == 0)
            break;
          decoded.push_back(unit);
        }
        break;
      }
    }
    // The loop then scans the new block; one holding only line breaks yields no line, and reading
    // goes on with the next.
    buffer_.swap(decoded);
    bufferPos_ = 0;
    if (buffer_.empty())
      return base::string16();
  }
}
