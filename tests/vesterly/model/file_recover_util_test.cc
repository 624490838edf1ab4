/*
 * Exercises a cache file that stores contents one after another behind a 28-byte header and hands
 * back each content's offset as its handle. The tests append whole blocks or chunks, read them
 * back by offset and length, and compare the raw file where its layout matters. Others cover
 * choosing a free name, refusing unusable names, files and ranges, and carrying on after the file
 * was deleted or renamed. A replaced allocation operator records the largest buffer requested,
 * which shows whether a refused read allocated anything.
 */
#include "model/FileRecoverUtilBase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "base/strings/utf_string_conversions.h"
#include "model/RestoreFileUtil.h"

// The largest block asked of the non-throwing array allocator, with which
// the cache allocates its read buffers.
std::atomic<size_t> g_largest_nothrow_array{0};

// Replaces the global non-throwing array new for the whole test program. It forwards to the
// throwing form, so the usual delete[] still matches, and turns bad_alloc into null because no
// exception may leave a noexcept function.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  size_t seen = g_largest_nothrow_array.load();
  // Raises the maximum without a lock. A failed exchange reloads seen with the current value, so
  // the loop ends once the size is stored or another thread has recorded one at least as large.
  while (size > seen && !g_largest_nothrow_array.compare_exchange_weak(seen, size)) {
  }
  try {
    return ::operator new[](size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace {

// Byte i is seed + 7 * i modulo 256, so Pattern(5, 1) gives 1, 8, 15, 22, 29. Neighbouring bytes
// differ, which makes a read that is shifted by one byte visible.
std::vector<uint8_t> Pattern(size_t length, uint8_t seed) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

// Turns a refused read into an empty vector, so callers can compare contents and refusals in the
// same way.
std::vector<uint8_t> Read(const FileRecoverUtilBase& cache, int64_t offset,
                          uint32_t length) {
  std::unique_ptr<uint8_t[]> bytes = cache.ReadBlob(offset, length);
  if (!bytes)
    return {};
  return std::vector<uint8_t>(bytes.get(), bytes.get() + length);
}

// The read result is not checked: a missing file gives an empty string, which then fails the
// caller's comparison.
std::string FileBytes(const base::FilePath& path) {
  std::string bytes;
  base::ReadFileToString(path, &bytes);
  return bytes;
}

mode_t ModeOf(const base::FilePath& path) {
  struct stat st;
  if (stat(path.value().c_str(), &st) != 0)
    return 0;
  // Drops the file type and keeps the permission bits with setuid, setgid and sticky, so the
  // caller can compare with a plain octal mode.
  return st.st_mode & 07777;
}

class FileRecoverUtilTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.CreateUniqueTempDir()); }
  base::FilePath Dir() const { return temp_.GetPath(); }

  base::ScopedTempDir temp_;
};

TEST(RestoreFileUtilNameTest, SignedLowBitsOfTheRandomNumber) {
  struct Case {
    uint64_t random;
    const char16_t* name;
  };
  // Only the low 32 bits count, read as a signed number. 0x123456789 keeps 0x23456789, which is
  // 591751049, and 0xFFFFFFFF becomes -1.
  const Case cases[] = {
      {0, u"rkdata0.dat"},
      {1, u"rkdata1.dat"},
      {0xFFFFFFFFull, u"rkdata-1.dat"},
      {0x80000000ull, u"rkdata-2147483648.dat"},
      {0x7FFFFFFFull, u"rkdata2147483647.dat"},
      {0x123456789ull, u"rkdata591751049.dat"},
      {0xFFFFFFFF00000005ull, u"rkdata5.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.random);
    EXPECT_EQ(c.name, RestoreFileUtil::MakeCacheFileName(c.random));
  }
}

TEST_F(FileRecoverUtilTest, ExistingNameIsKeptAndAnotherDrawn) {
  const base::FilePath taken = Dir().Append(std::string_view("rkdata7.dat"));
  ASSERT_TRUE(base::WriteFile(taken, std::string_view("keep")));

  // Both draws of 7 lead to the taken name rkdata7.dat; the third gives -1 and a free name. A
  // fourth draw would index past the vector, so the count of three matters.
  std::vector<uint64_t> draws = {7, 7, 0xFFFFFFFF};
  size_t next = 0;
  RestoreFileUtil cache;
  ASSERT_TRUE(cache.InitIn(Dir(), [&] { return draws[next++]; }));
  EXPECT_EQ(3u, next);
  EXPECT_EQ(u"rkdata-1.dat", cache.GetFileName());
  EXPECT_EQ(Dir().Append(std::string_view("rkdata-1.dat")), cache.GetFilePath());
  // Named only: the file comes with the first content.
  EXPECT_FALSE(base::PathExists(cache.GetFilePath()));

  const auto bytes = Pattern(5, 1);
  EXPECT_EQ(28, cache.AppendBlob(bytes.data(), 5));
  EXPECT_EQ("keep", FileBytes(taken));

  // Every draw taken: no name, nothing stored, nothing deleted.
  RestoreFileUtil full;
  // This generator repeats 7 forever, so returning at all shows that the number of attempts is
  // limited.
  EXPECT_FALSE(full.InitIn(Dir(), [] { return uint64_t{7}; }));
  EXPECT_TRUE(full.GetFileName().empty());
  EXPECT_EQ(FileRecoverUtilBase::kInvalidIndex, full.AppendBlob(bytes.data(), 5));
  EXPECT_EQ("keep", FileBytes(taken));
}

TEST_F(FileRecoverUtilTest, HeaderAppendAndReadBack) {
  // The folder is missing: it is made private, like the file.
  const base::FilePath folder = Dir().Append(std::string_view("Cache"));
  FileRecoverUtilBase cache;
  cache.SetFilePath(folder, u"rkdata1.dat");
  const auto first = Pattern(50, 3);
  const auto second = Pattern(100, 9);
  // The first content starts right after the 28-byte header, the second at 28 + 50 = 78, and the
  // next free offset is 78 + 100 = 178.
  EXPECT_EQ(28, cache.AppendBlob(first.data(), 50));
  EXPECT_EQ(78, cache.AppendBlob(second.data(), 100));
  EXPECT_EQ(178u, cache.GetWriteOffset());

  const std::string bytes = FileBytes(cache.GetFilePath());
  ASSERT_EQ(178u, bytes.size());
  // Magic, header size, the format whose contents carry their IV and check,
  // the scan's identity.
  std::string header("VKQD\x1c\0\0\0\x04\0\0\0", 12);
  // The header is 12 fixed bytes followed by the identity, which fills the rest up to 28. The
  // identity is asked of the cache instead of being written here as a constant.
  FileRecoverUtilBase::ScanId id;
  ASSERT_TRUE(cache.GetScanId(&id));
  header.append(reinterpret_cast<const char*>(id.data()), id.size());
  EXPECT_EQ(header, bytes.substr(0, 28));
  EXPECT_EQ(0600u, ModeOf(cache.GetFilePath()));
  EXPECT_EQ(0700u, ModeOf(folder));

  EXPECT_EQ(first, Read(cache, 28, 50));
  // An offset need not be the start of a content: 88 is ten bytes into the second one, so the 20
  // bytes match its positions 10 to 29.
  EXPECT_EQ(second, Read(cache, 78, 100));
  EXPECT_EQ(std::vector<uint8_t>(second.begin() + 10, second.begin() + 30),
            Read(cache, 88, 20));

  // Nothing to store.
  EXPECT_EQ(FileRecoverUtilBase::kInvalidIndex, cache.AppendBlob(nullptr, 4));
  EXPECT_EQ(FileRecoverUtilBase::kInvalidIndex, cache.AppendBlob(first.data(), 0));
  EXPECT_EQ(178u, cache.GetWriteOffset());
}

TEST_F(FileRecoverUtilTest, ReadsOutsideTheContentsAreRefused) {
  FileRecoverUtilBase cache;
  cache.SetFilePath(Dir(), u"rkdata2.dat");
  const auto content = Pattern(150, 5);
  ASSERT_EQ(28, cache.AppendBlob(content.data(), 150));  // file of 178 bytes

  struct Case {
    uint32_t offset;
    uint32_t length;
    bool ok;
  };
  // The limit is offset + length <= 178: 28 + 150 just fits, 28 + 151 does not. The large values
  // would wrap in 32-bit arithmetic, for example 0xFFFFFFF0 + 0x20 to 0x10, and then look as if
  // they ended inside the file.
  const Case cases[] = {
      {28, 150, true},
      {177, 1, true},
      {28, 151, false},
      {178, 1, false},
      {0, 10, false},  // the header is no content
      {27, 2, false},
      {100, 0, false},
      {0xFFFFFFFFu, 1, false},
      {100, 0xFFFFFFFFu, false},  // no 4 GiB allocation for a short file
      {0xFFFFFFF0u, 0x20, false},  // far beyond the file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << "+" << c.length);
    // The recorded value is a maximum that only grows, so it must be reset before each read or an
    // earlier case would hide the result of this one.
    g_largest_nothrow_array = 0;
    EXPECT_EQ(c.ok, cache.ReadBlob(c.offset, c.length) != nullptr);
    // A refused range is refused before its buffer is allocated.
    EXPECT_EQ(c.ok ? c.length : 0u, g_largest_nothrow_array.load());
  }
}

TEST_F(FileRecoverUtilTest, ShortForeignOrMissingFilesAreNotRead) {
  // Five bytes plus 23 zeros make up the 28-byte header, and ten digits follow as content, 38
  // bytes in all. The field that the cache fills with 4 in its own files is zero here, and the
  // content is still readable.
  std::string good("VKQD\x1c", 5);
  good.append(23, '\0');
  good.append("0123456789");
  std::string foreign = good;
  foreign[0] = 'X';

  struct Case {
    const char* name;
    std::string bytes;  // none: no file
    bool ok;
  };
  const Case cases[] = {
      {"good", good, true},
      {"short", good.substr(0, 27), false},
      {"header only", good.substr(0, 28), false},
      {"foreign", foreign, false},
      {"missing", std::string(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const base::string16 name = base::ASCIIToUTF16(c.name);
    if (!c.bytes.empty()) {
      ASSERT_TRUE(base::WriteFile(Dir().Append(std::string_view(c.name)),
                                  std::string_view(c.bytes)));
    }
    FileRecoverUtilBase cache;
    cache.SetFilePath(Dir(), name);
    std::vector<uint8_t> expected(good.begin() + 28, good.begin() + 38);
    EXPECT_EQ(c.ok ? expected : std::vector<uint8_t>(), Read(cache, 28, 10));
  }
}

TEST_F(FileRecoverUtilTest, NamesFromOutsideChooseNoPath) {
  struct Case {
    const char16_t* name;
    bool usable;
  };
  // Both kinds of slash are refused, as are the two dot names and the empty name. After a refusal
  // the path stays empty, so the cache has no place to write to.
  const Case cases[] = {
      {u"rkdata-5.dat", true}, {u"", false},          {u".", false},
      {u"..", false},          {u"../rkdata1.dat", false},
      {u"a/b.dat", false},     {u"a\\b.dat", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::UTF16ToUTF8(c.name));
    FileRecoverUtilBase cache;
    cache.SetFilePath(Dir(), c.name);
    EXPECT_EQ(c.usable, !cache.GetFilePath().empty());
    if (c.usable) {
      EXPECT_EQ(Dir().Append(base::StringPiece16(c.name)), cache.GetFilePath());
    }
  }
}

TEST_F(FileRecoverUtilTest, ForeignFileAtTheNameIsNeverOverwritten) {
  const base::FilePath outside = Dir().Append(std::string_view("outside"));
  ASSERT_TRUE(base::WriteFile(outside, std::string_view("precious")));
  ASSERT_TRUE(base::WriteFile(Dir().Append(std::string_view("planted.dat")),
                              std::string_view("planted")));
  // Opening this link for writing in the ordinary way would reach the outside file, which is why
  // its content is compared at the end as well.
  ASSERT_EQ(0, symlink(outside.value().c_str(),
                       Dir().Append(std::string_view("link.dat")).value().c_str()));

  const auto bytes = Pattern(8, 2);
  for (const char16_t* name : {u"planted.dat", u"link.dat"}) {
    SCOPED_TRACE(base::UTF16ToUTF8(name));
    FileRecoverUtilBase cache;
    cache.SetFilePath(Dir(), name);
    EXPECT_EQ(FileRecoverUtilBase::kInvalidIndex, cache.AppendBlob(bytes.data(), 8));
    EXPECT_FALSE(cache.BeginBlob());
  }
  EXPECT_EQ("planted", FileBytes(Dir().Append(std::string_view("planted.dat"))));
  EXPECT_EQ("precious", FileBytes(outside));
}

TEST_F(FileRecoverUtilTest, RemovedFileComesBackWithAHeader) {
  FileRecoverUtilBase cache;
  cache.SetFilePath(Dir(), u"rkdata3.dat");
  const auto bytes = Pattern(10, 4);
  ASSERT_EQ(28, cache.AppendBlob(bytes.data(), 10));
  // After ten bytes at 28 the write offset stands at 38. Deleting the file makes the next append
  // allow for another header, so that content lands at 38 + 28 = 66 and the old offset 28 is not
  // handed out again.
  ASSERT_TRUE(base::DeleteFile(cache.GetFilePath()));
  EXPECT_FALSE(cache.ReadBlob(28, 10));

  // Offsets keep growing; the new file has its own header.
  EXPECT_EQ(66, cache.AppendBlob(bytes.data(), 10));
  EXPECT_EQ(bytes, Read(cache, 66, 10));
  EXPECT_EQ("VKQD", FileBytes(cache.GetFilePath()).substr(0, 4));
}

TEST_F(FileRecoverUtilTest, FileMovedAwayIsNotAppendedTo) {
  FileRecoverUtilBase cache;
  cache.SetFilePath(Dir(), u"rkdata6.dat");
  const auto bytes = Pattern(10, 5);
  ASSERT_EQ(28, cache.AppendBlob(bytes.data(), 10));
  const base::FilePath moved = Dir().Append(std::string_view("moved.dat"));
  // A rename leaves the file intact and reachable through a descriptor that is still open, so the
  // cache has to notice that its path no longer leads to that file.
  ASSERT_EQ(0, rename(cache.GetFilePath().value().c_str(), moved.value().c_str()));

  // Both forms of append go to a new file at the path, never to the old one.
  EXPECT_EQ(66, cache.AppendBlob(bytes.data(), 10));
  const base::FilePath second = Dir().Append(std::string_view("second.dat"));
  ASSERT_EQ(0, rename(cache.GetFilePath().value().c_str(), second.value().c_str()));
  ASSERT_TRUE(cache.BeginBlob());
  ASSERT_TRUE(cache.AppendBlobChunk(bytes.data(), 10));
  // The second append ended at 76, and the new file's header adds 28, giving 104. The sizes below
  // confirm that nothing was added after the renames: 28 + 10 = 38 and 66 + 10 = 76.
  EXPECT_EQ(104, cache.FinishBlob());
  EXPECT_EQ(38u, FileBytes(moved).size());
  EXPECT_EQ(76u, FileBytes(second).size());
  EXPECT_EQ(bytes, Read(cache, 104, 10));
  EXPECT_EQ("VKQD", FileBytes(cache.GetFilePath()).substr(0, 4));
}

TEST_F(FileRecoverUtilTest, ContentsBeyondFourGiBAreStoredAndRead) {
  FileRecoverUtilBase cache;
  cache.SetFilePath(Dir(), u"rkdata4.dat");
  const auto bytes = Pattern(10, 6);
  // This append creates the file and its header before the offset is moved far ahead.
  ASSERT_EQ(28, cache.AppendBlob(bytes.data(), 10));

  // The file becomes sparse; only the last pages are written.
  cache.SetWriteOffsetForTesting(0xFFFFFFF8u);
  // Seven bytes from 0xFFFFFFF8 end at 0xFFFFFFFF, so the next content starts on the last 32-bit
  // offset and runs across the 4 GiB line. The one after it begins at 0x100000009.
  EXPECT_EQ(0xFFFFFFF8ll, cache.AppendBlob(bytes.data(), 7));
  EXPECT_EQ(0xFFFFFFFFll, cache.AppendBlob(bytes.data(), 10));
  EXPECT_EQ(0x100000009ll, cache.AppendBlob(bytes.data(), 10));
  // The low 32 bits of this offset are just 3, so cutting it to 32 bits would point into the
  // header.
  const int64_t far = (int64_t{5} << 32) + 3;
  cache.SetWriteOffsetForTesting(static_cast<uint64_t>(far));
  ASSERT_TRUE(cache.BeginBlob());
  ASSERT_TRUE(cache.AppendBlobChunk(bytes.data(), 4));
  ASSERT_TRUE(cache.AppendBlobChunk(bytes.data() + 4, 6));
  EXPECT_EQ(far, cache.FinishBlob());
  EXPECT_EQ(static_cast<uint64_t>(far) + 10, cache.GetWriteOffset());

  int64_t size = 0;
  ASSERT_TRUE(base::GetFileSize(cache.GetFilePath(), &size));
  EXPECT_EQ(far + 10, size);
  EXPECT_EQ(bytes, Read(cache, 0xFFFFFFFFll, 10));
  EXPECT_EQ(bytes, Read(cache, 0x100000009ll, 10));
  EXPECT_EQ(bytes, Read(cache, far, 10));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 7),
            Read(cache, 0xFFFFFFF8ll, 7));
  // Still nothing beyond the file's end.
  EXPECT_TRUE(Read(cache, far + 1, 10).empty());
  EXPECT_TRUE(Read(cache, FileRecoverUtilBase::kInvalidIndex, 10).empty());
}

TEST_F(FileRecoverUtilTest, ChunkedAppendStoresOneContent) {
  FileRecoverUtilBase cache;
  cache.SetFilePath(Dir(), u"rkdata5.dat");
  const auto whole = Pattern(1000, 8);

  ASSERT_TRUE(cache.BeginBlob());
  EXPECT_FALSE(cache.BeginBlob());  // one content at a time
  size_t done = 0;
  // The pieces add up to 1000 and end at 1, 1, 16, 32, 49, 500 and 1000, so chunk borders fall at
  // uneven places. An empty piece is accepted and changes nothing.
  for (size_t piece : {1u, 0u, 15u, 16u, 17u, 451u, 500u}) {
    ASSERT_TRUE(cache.AppendBlobChunk(whole.data() + done, piece));
    done += piece;
  }
  ASSERT_EQ(whole.size(), done);
  uint64_t stored = 0;
  EXPECT_EQ(28, cache.FinishBlob(&stored));
  EXPECT_EQ(1000u, stored);
  EXPECT_EQ(whole, Read(cache, 28, 1000));

  // A cancelled or failed content leaves no gap: the next one takes its place.
  ASSERT_TRUE(cache.BeginBlob());
  ASSERT_TRUE(cache.AppendBlobChunk(whole.data(), 100));
  cache.CancelBlob();
  ASSERT_TRUE(cache.BeginBlob());
  // One bad chunk spoils the whole content: the valid chunk after it is refused too, and finishing
  // reports kInvalidIndex with a stored length of 0. Finishing also ends the failed content, so
  // the next BeginBlob succeeds.
  EXPECT_FALSE(cache.AppendBlobChunk(nullptr, 5));
  EXPECT_FALSE(cache.AppendBlobChunk(whole.data(), 5));
  EXPECT_EQ(FileRecoverUtilBase::kInvalidIndex, cache.FinishBlob(&stored));
  EXPECT_EQ(0u, stored);
  ASSERT_TRUE(cache.BeginBlob());
  EXPECT_EQ(FileRecoverUtilBase::kInvalidIndex, cache.FinishBlob());  // empty
  // 28 + 1000 = 1028, directly behind the first content: the cancelled, the failed and the empty
  // attempt took up no space.
  EXPECT_EQ(1028, cache.AppendBlob(whole.data(), 3));
}

}  // namespace
