/*
 * Checks the writing and reading of a container file: an 80-byte header of little-endian 32-bit
 * words, then a payload XORed with a one-byte key. The tests write a file with DatLibEncodeFile,
 * inspect or alter its raw bytes with U32 and PutU32, and read it back with DatLibDecodeFile or
 * DatLibDecodeFileText. The fixture gives each test its own temporary folder, whose listing shows
 * whether a write left something besides its target.
 */
#include "common/DatLibFile.h"

#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/files/file_enumerator.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "common/DatLibEncodeFileParam.h"

namespace {

// Starts at the highest byte so that each shift makes room for the next lower one: 50 00 00 00
// gives 80. The cast keeps a byte such as 0xD0 from being sign-extended over the upper bits. Four
// bytes must exist from at onwards.
uint32_t U32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// Overwrites four bytes in place, lowest first. The string must already reach at + 4, as nothing
// is appended.
void PutU32(std::string* bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>(v >> (8 * i));
}

class DatLibFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.CreateUniqueTempDir()); }
  base::FilePath Path(const char* name) const {
    return dir_.GetPath().Append(std::string_view(name));
  }
  std::string ReadRaw(const base::FilePath& path) const {
    std::string raw;
    EXPECT_TRUE(base::ReadFileToString(path, &raw));
    return raw;
  }
  // Lists the top level only, files and folders alike, in whatever order the enumerator gives. The
  // tests compare it where a single name is expected, so that order does not matter.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    base::FileEnumerator e(dir_.GetPath(), false,
                           base::FileEnumerator::FILES | base::FileEnumerator::DIRECTORIES);
    for (base::FilePath p = e.Next(); !p.empty(); p = e.Next())
      names.push_back(p.BaseName().value());
    return names;
  }
  base::ScopedTempDir dir_;
};

TEST_F(DatLibFileTest, RoundTripWithAnyKey) {
  const std::string payloads[] = {
      std::string(),
      "x",
      std::string("\0binary\0\xff\x80", 10),
      std::string(32, 'a') + "tail",  // one whole block and the rest
      std::string(1000, '\x5a'),
  };
  const uint8_t keys[] = {0x00, 0x5a, 0xa7, 0xff};
  for (const std::string& payload : payloads) {
    for (uint8_t key : keys) {
      SCOPED_TRACE(testing::Message() << "length " << payload.size() << " key " << int(key));
      // The encoder gets a pointer into this copy, so scrambling done in place would show up
      // against payload.
      std::string original = payload;
      DatLibWriteRecord record;
      record.wordA = 0xA1A2A3A4;
      record.wordB = 1;
      record.wordC = 2;
      record.wordD = 0xD0;
      record.wordE = 5;
      record.wordF = 6;
      record.payload = original.data();
      record.length = static_cast<uint32_t>(original.size());
      record.key = key;
      base::FilePath path = Path("out.dat");
      ASSERT_TRUE(DatLibEncodeFile(path, record));
      EXPECT_EQ(original, payload);  // the caller's bytes are left alone

      std::string raw = ReadRaw(path);
      ASSERT_EQ(raw.size(), 80 + payload.size());
      EXPECT_EQ(raw.substr(0, 4), "VKQD");
      // Pairs of offset and value. For the one-byte payload, offset 24 holds the file size 81 and
      // offset 40 the payload length 1. wordA is stored behind wordB, wordC and wordD, and the key
      // takes a whole word.
      const uint32_t expected[][2] = {{4, 80}, {8, 1}, {12, 2}, {16, 0xD0},
                                      {20, 0xA1A2A3A4}, {24, uint32_t(raw.size())},
                                      {28, 5}, {32, 6}, {36, 80},
                                      {40, uint32_t(payload.size())}, {44, 1}, {48, key}};
      for (const auto& field : expected) EXPECT_EQ(U32(raw, field[0]), field[1]) << field[0];
      // Bytes 52 to 79 fill the header up to its 80 bytes.
      EXPECT_EQ(raw.substr(52, 28), std::string(28, '\0'));
      for (size_t i = 0; i < payload.size(); ++i)
        ASSERT_EQ(static_cast<uint8_t>(raw[80 + i]),
                  static_cast<uint8_t>(payload[i]) ^ key) << i;

      DatLibContent content;
      ASSERT_TRUE(DatLibDecodeFile(path, &content));
      // An empty payload still decodes to a non-null pointer, so null means failure. The zero
      // behind the last byte is not counted in length().
      ASSERT_NE(content.payload(), nullptr);
      EXPECT_EQ(content.length(), payload.size());
      EXPECT_EQ(std::string(content.payload(), content.length()), payload);
      EXPECT_EQ(content.payload()[content.length()], '\0');
      EXPECT_EQ(std::string(content.header().begin(), content.header().end()),
                raw.substr(0, 80));
    }
  }
  // Five payloads with four keys make twenty writes to the same name, so each later one replaces
  // an existing file.
  EXPECT_EQ(Names(), std::vector<std::string>{"out.dat"});  // no temporary left
}

TEST_F(DatLibFileTest, RejectsDamagedFiles) {
  std::string good(80, '\0');
  good.replace(0, 4, "VKQD");
  PutU32(&good, 4, 80);
  PutU32(&good, 36, 80);
  PutU32(&good, 40, 16);
  PutU32(&good, 44, 1);
  PutU32(&good, 48, 0x33);
  good += std::string(16, 'p');
  // The total is filled in last because it covers the payload just added: 80 + 16 = 96.
  PutU32(&good, 24, uint32_t(good.size()));

  struct Case {
    const char* name;
    void (*damage)(std::string*);
    bool header_ok;  // what the header test alone says
  } cases[] = {
      {"79 bytes", [](std::string* f) { f->resize(79); }, false},
      {"empty file", [](std::string* f) { f->clear(); }, false},
      {"bad magic", [](std::string* f) { (*f)[3] = 'X'; }, false},
      {"total one more", [](std::string* f) { PutU32(f, 24, U32(*f, 24) + 1); }, false},
      {"total one less", [](std::string* f) { PutU32(f, 24, U32(*f, 24) - 1); }, false},
      {"truncated payload", [](std::string* f) { f->resize(90); }, false},
      {"offset beyond file", [](std::string* f) { PutU32(f, 36, 97); PutU32(f, 40, 0); }, false},
      {"length beyond file", [](std::string* f) { PutU32(f, 40, 17); }, false},
      {"length 0xFFFFFFFF", [](std::string* f) { PutU32(f, 40, 0xFFFFFFFF); }, false},
      {"offset + length wraps 32 bits",
       [](std::string* f) { PutU32(f, 36, 0x10); PutU32(f, 40, 0xFFFFFFF8); }, false},
      // The payload lies behind the header, never within it.
      {"payload is the header",
       [](std::string* f) { f->resize(80); PutU32(f, 24, 80); PutU32(f, 36, 0); PutU32(f, 40, 80); },
       false},
      {"payload in the header's zeros", [](std::string* f) { PutU32(f, 36, 52); PutU32(f, 40, 44); },
       false},
      {"offset 79", [](std::string* f) { PutU32(f, 36, 79); }, false},
      {"method 2", [](std::string* f) { PutU32(f, 44, 2); }, true},
      {"method 0", [](std::string* f) { PutU32(f, 44, 0); }, true},
  };
  // Each case damages a fresh copy of the good 96-byte file. Offset 97 with length 0 starts one
  // past the end; 0x10 + 0xFFFFFFF8 wraps to 8 in 32 bits and would seem to fit; offset 52 with
  // length 44 ends exactly at 96, so it is refused only for lying inside the header. The method
  // word passes the header test and is refused by decoding.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    c.damage(&bytes);
    base::FilePath path = Path("bad.dat");
    ASSERT_TRUE(base::WriteFile(path, bytes));
    DatLibContent content;
    EXPECT_FALSE(DatLibDecodeFile(path, &content));
    // A failed decode leaves the content empty, not partly filled.
    EXPECT_EQ(content.payload(), nullptr);
    EXPECT_EQ(content.length(), 0u);
    std::array<uint8_t, kDatLibHeaderSize> header;
    EXPECT_EQ(DatLibCheckFile(path, &header), c.header_ok);
  }
  DatLibContent content;
  EXPECT_FALSE(DatLibDecodeFile(Path("missing.dat"), &content));
}

TEST_F(DatLibFileTest, HeaderSizeAndWriterWordsAreNotTested) {
  DatLibEncodeFileParam param("payload", 7, 8, 9, 10, 0x42);
  DatLibWriteRecord record;
  param.BuildWriterParams(&record);
  base::FilePath path = Path("words.dat");
  ASSERT_TRUE(DatLibEncodeFile(path, record));
  std::string raw = ReadRaw(path);
  // Offset 4 is the header size and the others are the writer's own words. Offsets 24, 36, 40, 44
  // and 48 are left alone because decoding depends on them.
  for (size_t at : {4, 8, 12, 16, 20, 28, 32}) PutU32(&raw, at, 0xDEADBEEF);
  // Byte 60 lies in the stretch that the encoder fills with zeros, and decoding does not insist on
  // them.
  raw[60] = 'z';
  ASSERT_TRUE(base::WriteFile(path, raw));
  DatLibContent content;
  ASSERT_TRUE(DatLibDecodeFile(path, &content));
  EXPECT_STREQ(content.payload(), "payload");
}

TEST_F(DatLibFileTest, WriterParamsTakeTextOverSourceFile) {
  base::FilePath source = Path("source.bin");
  ASSERT_TRUE(base::WriteFile(source, std::string("from\0file", 9)));
  struct Case {
    const char* text;
    bool with_source;
    bool source_exists;
    std::string expected;
    bool has_payload;
  } cases[] = {
      {"", false, false, "", false},
      {"text", false, false, "text", true},
      {"", true, true, std::string("from\0file", 9), true},
      {"text", true, true, "text", true},
      {"", true, false, "", false},
  };
  // The source file counts only when there is no text. Its 9 bytes contain a zero, which shows
  // that the length comes from the file's size and not from a string scan. A source that cannot be
  // read leaves the record with a null payload and length 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    DatLibEncodeFileParam param(c.text, 1, 2, 3, 4, 5);
    if (c.with_source)
      param.set_source_path((c.source_exists ? source : Path("none.bin")).AsUTF16());
    DatLibWriteRecord record;
    param.BuildWriterParams(&record);
    EXPECT_EQ(record.wordA, 1u);
    EXPECT_EQ(record.wordB, 2u);
    EXPECT_EQ(record.wordC, 3u);
    EXPECT_EQ(record.wordD, 4u);
    EXPECT_EQ(record.wordE, 0u);
    EXPECT_EQ(record.wordF, 0u);
    EXPECT_EQ(record.key, 5);
    EXPECT_EQ(record.payload != nullptr, c.has_payload);
    // std::string must not be built from a null pointer, so an empty literal takes its place; that
    // works because length is 0 then.
    EXPECT_EQ(std::string(record.payload ? record.payload : "", record.length), c.expected);
  }
}

TEST_F(DatLibFileTest, DecodedTextStopsAtTheFirstZero) {
  // Nine bytes of UTF-8 text, then a zero and "after", 15 bytes in all. text() ends at the zero
  // while length() still reports 15.
  std::string payload = "\xE6\x89\xA9\xE5\xB1\x95 ok";
  payload += std::string("\0after", 6);
  DatLibWriteRecord record;
  record.payload = payload.data();
  record.length = uint32_t(payload.size());
  record.key = 0x11;
  base::FilePath path = Path("text.dat");
  ASSERT_TRUE(DatLibEncodeFile(path, record));
  DatLibTextContent content;
  ASSERT_TRUE(DatLibDecodeFileText(path, &content));
  EXPECT_EQ(content.text(), u"\u6269\u5c55 ok");
  EXPECT_EQ(content.length(), payload.size());
  // The object still holds the text of the successful call, and a failed decode must clear it so
  // that stale text is not taken for the new file's.
  EXPECT_FALSE(DatLibDecodeFileText(Path("missing.dat"), &content));
  EXPECT_TRUE(content.text().empty());
}

// A write that fails part-way keeps the file that was there and leaves nothing else.
TEST_F(DatLibFileTest, FailedWriteKeepsTheOldFile) {
  base::FilePath path = Path("result.KZT");
  std::string old_payload = "old";
  DatLibWriteRecord record;
  record.payload = old_payload.data();
  record.length = 3;
  ASSERT_TRUE(DatLibEncodeFile(path, record));
  const std::string before = ReadRaw(path);

  // 64 KiB is well over the 4096-byte limit set below, so the write starts and then fails
  // part-way.
  std::string big(64 * 1024, 'n');
  record.payload = big.data();
  record.length = uint32_t(big.size());
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  // Only the soft limit is lowered; an unprivileged process could not raise a lowered hard limit
  // again.
  small.rlim_cur = 4096;
  // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
  // the write call returns an error instead, and that is the path under test.
  sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = DatLibEncodeFile(path, record);
  // The limit holds for the whole process, so it is restored before the checks run and the result
  // is kept in a variable until then.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(written);
  EXPECT_EQ(ReadRaw(path), before);
  EXPECT_EQ(Names(), std::vector<std::string>{"result.KZT"});
  // A folder that does not exist: nothing is made.
  EXPECT_FALSE(DatLibEncodeFile(Path("no/such/folder.dat"), record));
}

}  // namespace
