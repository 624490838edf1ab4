/*
 * Checks how text and raw bytes are read from files and from memory blocks. Most tests write
 * literal bytes to a new temporary file, open a reader on it and compare the decoded lines, the
 * detected encoding or the position. The table of encodings runs through both sources, which must
 * give the same answers. Readers skip blank lines, so an empty string from ReadLine means the end
 * and the reading loops stop on it.
 */
#include "common/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "common/byte_block.h"
#include "common/data_reader.h"

namespace {

using Lines = std::vector<base::string16>;

// Low byte first and no byte order mark, so a case that wants the mark puts it in front itself.
std::string Utf16Le(const base::string16& text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

std::string Utf16Be(const base::string16& text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

class TextReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.CreateUniqueTempDir()); }

  base::FilePath Write(const std::string& bytes) {
    // The counter gives each call its own file, so one test can write several without overwriting
    // any.
    base::FilePath path = dir_.GetPath().Append("t" + std::to_string(n_++));
    EXPECT_TRUE(base::WriteFile(path, bytes));
    return path;
  }

  // Reads from the current position on; a reader passed in twice would give no lines the second
  // time.
  static Lines ReadAll(CTextReader& reader) {
    Lines lines;
    for (base::string16 line = reader.ReadLine(); !line.empty();
         line = reader.ReadLine())
      lines.push_back(line);
    return lines;
  }

  base::ScopedTempDir dir_;
  int n_ = 0;
};

TEST_F(TextReaderTest, RecognisesEncodings) {
  // A line this long must come back in one piece in each of the encodings tried below.
  const base::string16 long_line(3000, u'x');
  // Literals such as "\x14\x1F" "ab" are split because a hex escape takes in every hex digit that
  // follows, and a and b are hex digits.
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    Lines lines;
  } const cases[] = {
      {"utf8 bom", "\xEF\xBB\xBF\xE4\xB8\xAD\r\nb", TextEncoding::Utf8, {u"\u4E2D", u"b"}},
      {"ascii", "a\r\n\r\nb", TextEncoding::SingleByte, {u"a", u"b"}},
      {"low controls", "\x14\x1F" "ab", TextEncoding::SingleByte, {u"\x14\x1F" u"ab"}},
      {"one byte", "A", TextEncoding::Utf16Le, {u"A"}},
      {"utf16le bom", "\xFF\xFE" + Utf16Le(u"\u4E2D\nz"), TextEncoding::Utf16Le, {u"\u4E2D", u"z"}},
      {"utf16be bom", "\xFE\xFF" + Utf16Be(u"\u4E2D\r\nz"), TextEncoding::Utf16Be, {u"\u4E2D", u"z"}},
      {"utf16le no bom", Utf16Le(u"ab\r\ncd"), TextEncoding::Utf16Le, {u"ab", u"cd"}},
      {"utf16be no bom", Utf16Be(u"ab\ncd"), TextEncoding::Utf16Be, {u"ab", u"cd"}},
      {"high byte", "ab\xB0" "c", TextEncoding::NotText, {}},
      {"control byte", "ab\x05", TextEncoding::NotText, {}},
      {"broken bom", "\xEF\xBB" "ab", TextEncoding::NotText, {}},
      {"long utf8", "\xEF\xBB\xBF" + std::string(3000, 'x') + "\n", TextEncoding::Utf8, {long_line}},
      {"long ascii", std::string(3000, 'x'), TextEncoding::SingleByte, {long_line}},
      {"long utf16", Utf16Le(long_line), TextEncoding::Utf16Le, {long_line}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTextReader from_file(Write(c.bytes));
    EXPECT_EQ(c.encoding, from_file.encoding());
    EXPECT_EQ(c.lines, ReadAll(from_file));
    // The same bytes again without a file: detection and line splitting may not depend on the
    // source.
    ByteBlock block(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), false);
    CTextReader from_memory(&block);
    EXPECT_EQ(c.encoding, from_memory.encoding());
    EXPECT_EQ(c.lines, ReadAll(from_memory));
  }
}

TEST_F(TextReaderTest, NotTextDeliversNothing) {
  CTextReader reader;
  // Open fails for content that is not text, even though the file exists and can be read.
  EXPECT_FALSE(reader.Open(Write("ab\x80").AsUTF16().c_str()));
  EXPECT_EQ(0, reader.ReadChar());
  EXPECT_TRUE(reader.at_end());
  // Without a source: missing file, empty file, empty block.
  ByteBlock empty;
  EXPECT_FALSE(reader.Open(u"/nonexistent/tolvane/file"));
  // An empty block is no better than an empty file, so having both still leaves the reader without
  // a source.
  EXPECT_FALSE(reader.Open(Write("").AsUTF16().c_str(), &empty));
  EXPECT_EQ(u"", reader.ReadLine());
  EXPECT_FALSE(reader.Open(dir_.GetPath().AsUTF16().c_str()));  // a folder
}

TEST_F(TextReaderTest, HighBytesAfterTheSampleAreLatin1) {
  // These 256 plain bytes settle the encoding. The same kind of high byte near the start, as in
  // "ab\xB0" "c", makes the content NotText; here 0xB0 and 0xFF come later and map straight to
  // U+00B0 and U+00FF.
  std::string bytes(256, 'a');
  bytes += "\n\xB0\xFF";
  CTextReader reader(Write(bytes));
  EXPECT_EQ(TextEncoding::SingleByte, reader.encoding());
  EXPECT_EQ(base::string16(256, u'a'), reader.ReadLine());
  EXPECT_EQ(u"\u00B0\u00FF", reader.ReadLine());
}

TEST_F(TextReaderTest, FileIsFallbackToBlock) {
  const std::string text = "x=1\n";
  ByteBlock block(text.data(), 4, false);
  CTextReader reader;
  // Open succeeds although the file is missing, because the block takes its place.
  EXPECT_TRUE(reader.Open(u"/nonexistent/tolvane/file", &block));
  EXPECT_EQ(u"x=1", reader.ReadLine());
}

TEST_F(TextReaderTest, NativePathIsTakenAsItStands) {
  // A backslash is an ordinary character in a native file name.
  const base::FilePath path = dir_.GetPath().Append("a\\b.txt");
  ASSERT_TRUE(base::WriteFile(path, "x"));
  CTextLineReader reader;
  EXPECT_TRUE(reader.Open(path));
  EXPECT_EQ(u"x", reader.ReadLine());
}

TEST_F(TextReaderTest, PositionsAndCounting) {
  CTextReader reader(Write("one\r\ntwo\n\nthree"));
  // Counting starts at the current position and does not move it: the next ReadLine still returns
  // "one", after which 2 are left.
  EXPECT_EQ(3u, reader.CountLines());
  EXPECT_EQ(u"one", reader.ReadLine());
  EXPECT_EQ(2u, reader.CountLines());
  EXPECT_EQ(u"two", reader.ReadLine());
  // Offset 6 is the w of "two", since "one\r\n" takes up 0 to 4; the line is returned from there,
  // not from its start.
  EXPECT_EQ(u"wo", reader.ReadLineAt(6));
  EXPECT_EQ(15, reader.Size());
  // 15 - 11 = 4 is the line feed after "one". ReadLine passes over it and returns "two" again.
  EXPECT_EQ(4, reader.Seek(-11, DataReader::kEnd));
  EXPECT_EQ(u"two", reader.ReadLine());
}

TEST(DataReaderTest, ReadAndSeekOnBothSources) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath path = dir.GetPath().Append("six");
  ASSERT_TRUE(base::WriteFile(path, "012345"));
  ByteBlock block("012345", 6, false);

  FileDataReader file;
  ASSERT_TRUE(file.Open(path));
  BinaryDataReader memory;
  memory.Attach(&block);
  DataReader* sources[] = {&file, &memory};
  for (DataReader* source : sources) {
    char buf[4];
    EXPECT_EQ(6, source->Size());
    // Read takes the buffer size, then the number of bytes wanted, and returns the bytes
    // delivered. That is the smallest of the two and what is left, so the next call gets 2 of the
    // 8 it asks for.
    EXPECT_EQ(4u, source->Read(buf, 4, 4));
    EXPECT_EQ("0123", std::string(buf, 4));
    EXPECT_EQ(2u, source->Read(buf, 4, 8));
    EXPECT_EQ("45", std::string(buf, 2));
    EXPECT_EQ(0u, source->Read(buf, 4, 4));
    EXPECT_EQ(5, source->Seek(-1, DataReader::kEnd));
    EXPECT_EQ(3, source->Seek(-2, DataReader::kCurrent));
    EXPECT_EQ(3, source->Tell());
    EXPECT_EQ(1u, source->Read(buf, 4, 1));  // the smaller of the two
    EXPECT_EQ('3', buf[0]);
    EXPECT_EQ(0u, source->Read(nullptr, 4, 4));
    EXPECT_EQ(0u, source->Read(buf, 0, 4));
  }
  EXPECT_EQ(0, file.Seek(-7, DataReader::kEnd));  // before the start: fails
  EXPECT_EQ(0, memory.Seek(-7, DataReader::kEnd));
  EXPECT_EQ(6, memory.Seek(100, DataReader::kBegin));  // kept within the block

  // Opening a null path reports success yet leaves no file open, so the result alone does not tell
  // that there is something to read. The cast picks the UTF-16 overload.
  EXPECT_TRUE(file.Open(static_cast<const char16_t*>(nullptr)));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(0, file.Size());
  char c;
  EXPECT_EQ(0u, file.Read(&c, 1, 1));
}

// Breaks are counted even where they end a blank line: "a\r\n\r\nb\rc\n" has two CR LF pairs, one
// lone CR and one LF, which makes 4 for three lines.
TEST_F(TextReaderTest, LineReaderCountsBreaks) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
    uint32_t breaks;
  } const cases[] = {
      {"crlf", "a\r\n\r\nb\rc\n", {u"a", u"b", u"c"}, 4},
      {"utf8", "\xEF\xBB\xBF\xE4\xB8\xAD\nx", {u"\u4E2D", u"x"}, 1},
      {"utf16be", "\xFE\xFF" + Utf16Be(u"p\nq"), {u"p", u"q"}, 1},
      {"utf16le", Utf16Le(u"p\r\nq"), {u"p", u"q"}, 1},
      {"not text", "\x01\x02\x03", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The converted path lives only until the end of this statement, so the pointer is good just
    // for the constructor call.
    CTextLineReader reader(Write(c.bytes).AsUTF16().c_str());
    Lines lines;
    for (base::string16 line = reader.ReadLine(); !line.empty();
         line = reader.ReadLine())
      lines.push_back(line);
    EXPECT_EQ(c.lines, lines);
    EXPECT_EQ(c.breaks, reader.line_count());
  }
}

TEST_F(TextReaderTest, LineReaderSplitsAtTheBlockBoundary) {
  // 65534 letters and "bc" make exactly 65536 bytes. The line is split there, and "d" comes back
  // as a line of its own.
  std::string bytes(65536 - 2, 'a');
  bytes += "bcd\n";
  CTextLineReader reader(Write(bytes).AsUTF16().c_str());
  const base::string16 first = reader.ReadLine();
  EXPECT_EQ(base::string16(65534, u'a') + u"bc", first);
  EXPECT_EQ(u"d", reader.ReadLine());
  EXPECT_EQ(u"", reader.ReadLine());
}

}  // namespace
