/*
 * Tests how contents are encrypted piece by piece into the scan cache's data file and read back
 * from it. Each test gets its own key and data file in a temporary folder; a PieceSource feeds
 * plain bytes to AppendEncryptedContent, which returns the index and record id that
 * ReadDecryptedContent later needs along with the length and path. In the file a header is
 * followed by the contents, each with a trailer of tag, length, record id, IV and check. Several
 * tests rewrite the file between storing and reading to see which changes are noticed and which
 * error names them.
 */
#include "model/ScanCacheContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "common/byte_buffer.h"
#include "model/ContentCipher.h"
#include "model/FileRecoverUtilBase.h"

namespace {

// A fixed generator, so equal lengths give equal bytes and a shorter content is the start of a
// longer one. The byte is taken from bit 16 up because the low bits of such a generator repeat
// after a few steps. From x = 12345 the first step gives 0xD3DC167E, so the first byte is 0xDC.
std::vector<uint8_t> Content(size_t length) {
  std::vector<uint8_t> bytes(length);
  uint32_t x = 12345;
  for (uint8_t& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return bytes;
}

// Hands |content| out in pieces whose sizes cycle through |pieces| (cut to
// what the reader asks for); -1 once |fail_at| bytes were handed out.
struct PieceSource {
  // Not owned; the vector must outlive the source.
  const std::vector<uint8_t>* content;
  std::vector<uint32_t> pieces;
  // Tested before a piece is handed out, so the total may pass it: with pieces of 1000 and fail_at
  // 2500, three pieces go out and the fourth call fails.
  size_t fail_at = SIZE_MAX;
  size_t at = 0;
  size_t calls = 0;
  uint32_t largest_ask = 0;

  int64_t operator()(uint8_t* buffer, uint32_t capacity) {
    largest_ask = std::max(largest_ask, capacity);
    if (at >= fail_at)
      return -1;
    // At the end of the content the last term is 0, so the call returns 0, which tells the reader
    // that nothing is left.
    uint32_t n = std::min<uint64_t>({pieces[calls++ % pieces.size()], capacity,
                                     content->size() - at});
    std::copy_n(content->data() + at, n, buffer);
    at += n;
    return n;
  }
};

class ScanCacheContentTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    // A cipher of the test's own, passed to the calls explicitly, so that most of the tests here
    // don't depend on the process-wide one.
    cipher_ = ContentCipher::Create();
    cipher_->LoadOrCreateKeyFile(temp_.GetPath());
    ASSERT_TRUE(cipher_->HasKey());
    cache_.SetFilePath(temp_.GetPath(), u"rkdata9.dat");
  }

  std::vector<uint8_t> Stored(int64_t offset, uint32_t length) {
    auto bytes = cache_.ReadBlob(offset, length);
    return bytes ? std::vector<uint8_t>(bytes.get(), bytes.get() + length)
                 : std::vector<uint8_t>();
  }

  // The IV in the trailer of the content of |length| bytes at |offset|.
  std::vector<uint8_t> StoredIv(int64_t offset, uint64_t length) {
    // The IV lies behind the tag, the length at 8 and the record id at 16. For 777 bytes stored at
    // 28 the trailer starts at 805 and the IV at 829.
    return Stored(offset + static_cast<int64_t>(length) + 24, ContentCipher::kIvSize);
  }

  // What one Encrypt of |content| from the IV stored beside it gives.
  std::vector<uint8_t> OneShot(const std::vector<uint8_t>& content, int64_t offset) {
    // Stores don't share an IV, so it has to be read back from the file; with it the encryption
    // can be repeated in one call and compared byte for byte.
    const std::vector<uint8_t> iv = StoredIv(offset, content.size());
    ByteBuffer sealed;
    if (iv.size() != ContentCipher::kIvSize ||
        cipher_->Encrypt(iv.data(), content.data(), content.size(), &sealed) != 0)
      return {};
    return std::vector<uint8_t>(sealed.Data(), sealed.Data() + sealed.Size());
  }

  base::ScopedTempDir temp_;
  std::unique_ptr<ContentCipher> cipher_;
  FileRecoverUtilBase cache_;
};

TEST_F(ScanCacheContentTest, ChunkedStoreEqualsOneShot) {
  // More than three pieces of the reader's size, with an odd tail.
  const auto content = Content(3 * kContentChunkSize + 12345);
  // Shapes that don't fit the 16-byte cipher blocks: 1 and 15 fill one together, 17 runs one byte
  // over, and a piece one byte short of the reader's size is followed by one of 3.
  const std::vector<std::vector<uint32_t>> shapes = {
      {kContentChunkSize}, {1, 15, 16, 17, 4095, 65536}, {kContentChunkSize - 1, 3}};
  // Where the next content must begin: contents lie without gaps, so this grows by length plus
  // trailer after each store.
  int64_t next = FileRecoverUtilBase::kHeaderSize;
  std::vector<std::vector<uint8_t>> ivs;
  // Alone, then one after another through a kept state: each content starts
  // its stream afresh, also after one that ended within a cipher block.
  ContentStoreState state;
  for (ContentStoreState* kept : {static_cast<ContentStoreState*>(nullptr), &state}) {
    for (const auto& shape : shapes) {
      PieceSource source{&content, shape};
      // std::ref keeps the counters in source; with a copy, source.at and largest_ask would still
      // be 0 in the checks below.
      const StoredContent stored = AppendEncryptedContent(
          &cache_, std::ref(source), {u"", u"f.bin"}, cipher_.get(), kept);
      ASSERT_EQ(next, stored.fileIndex);
      EXPECT_EQ(static_cast<int64_t>(content.size()), stored.zipedDataSize);
      EXPECT_EQ(content.size(), source.at);
      EXPECT_LE(source.largest_ask, kContentChunkSize);  // one piece in memory
      // Each content from an IV of its own, kept in its trailer.
      const std::vector<uint8_t> iv = StoredIv(stored.fileIndex, content.size());
      // Looked up among the IVs of the earlier stores, across both shapes and both state settings.
      EXPECT_EQ(ivs.end(), std::find(ivs.begin(), ivs.end(), iv));
      ivs.push_back(iv);
      EXPECT_TRUE(OneShot(content, stored.fileIndex) ==
                  Stored(stored.fileIndex, static_cast<uint32_t>(content.size())));
      // The content's trailer follows it: its tag and length.
      const auto trailer = Stored(stored.fileIndex + static_cast<int64_t>(content.size()),
                                  kContentTrailerSize);
      ASSERT_EQ(kContentTrailerSize, trailer.size());
      EXPECT_EQ("VKQC", std::string(trailer.begin(), trailer.begin() + 4));
      uint64_t length = 0;
      for (int i = 7; i >= 0; --i)
        length = length << 8 | trailer[8 + i];
      EXPECT_EQ(content.size(), length);
      // Its check holds: each content's check starts afresh, as its stream.
      std::vector<uint8_t> back;
      // Reading from 0 to the full length also verifies the check, which partial ranges leave out.
      EXPECT_EQ(ContentError::kNone,
                ReadDecryptedContent(
                    cache_, stored.fileIndex, content.size(), {u"", u"f.bin"}, stored.recordId, 0,
                    content.size(),
                    [&back](const uint8_t* bytes, size_t n) {
                      back.insert(back.end(), bytes, bytes + n);
                      return true;
                    },
                    cipher_.get()));
      EXPECT_TRUE(content == back);
      next += static_cast<int64_t>(content.size() + kContentTrailerSize);
    }
  }
}

TEST_F(ScanCacheContentTest, EqualFirstBytesDoNotEncryptAlike) {
  // Two contents that begin alike: one IV for both would give the XOR of
  // their plain bytes away in the XOR of their stored ones.
  auto first = Content(4000);
  auto second = first;
  // Changed far behind the 64 bytes compared below, with the length kept equal.
  second[3000] ^= 1;
  int64_t at[2];
  for (int i = 0; i < 2; ++i) {
    PieceSource source{i == 0 ? &first : &second, {4000}};
    at[i] = AppendEncryptedContent(&cache_, std::ref(source), {u"", u"f.bin"}, cipher_.get()).fileIndex;
    ASSERT_NE(FileRecoverUtilBase::kInvalidIndex, at[i]);
  }
  const auto a = Stored(at[0], 64);
  const auto b = Stored(at[1], 64);
  ASSERT_EQ(64u, a.size());
  ASSERT_EQ(64u, b.size());
  int equal = 0;
  for (size_t i = 0; i < a.size(); ++i)
    equal += a[i] == b[i];
  // With separate IVs a pair of bytes agrees by chance once in 256, so 64 pairs give 0.25 matches
  // on average; one shared IV would give 64.
  EXPECT_LT(equal, 8) << "stored bytes alike where the plain bytes are";
}

TEST_F(ScanCacheContentTest, AContentIsReadOnlyAtItsPlaceForItsFile) {
  const auto one = Content(3000);
  // Reversed, so the bytes differ but the lengths are equal and the two spans can be exchanged
  // without moving anything else.
  auto two = one;
  std::reverse(two.begin(), two.end());
  PieceSource a{&one, {1000}}, b{&two, {1000}};
  const StoredContent storedOne =
      AppendEncryptedContent(&cache_, std::ref(a), {u"", u"one.jpg"}, cipher_.get());
  const int64_t atOne = storedOne.fileIndex;
  const int64_t atTwo =
      AppendEncryptedContent(&cache_, std::ref(b), {u"", u"two.jpg"}, cipher_.get()).fileIndex;
  ASSERT_EQ(28, atOne);
  const size_t span = one.size() + kContentTrailerSize;
  ASSERT_EQ(atOne + static_cast<int64_t>(span), atTwo);
  const base::FilePath path = cache_.GetFilePath();
  std::string original;
  ASSERT_TRUE(base::ReadFileToString(path, &original));

  // Swaps |length| bytes at the two contents' starts (and |skip| on).
  auto swapped = [&](size_t skip, size_t length) {
    // Works on a copy of the original; skip 0 with span exchanges whole entries, skip one.size()
    // with the trailer size exchanges the trailers alone.
    std::string bytes = original;
    for (size_t i = 0; i < length; ++i)
      std::swap(bytes[atOne + skip + i], bytes[atTwo + skip + i]);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string file;
    int64_t at;              // where the record of one.jpg points
    ContentPath path;        // the record's folder and name
    bool whole;
  };
  // The length and record id presented stay those of one.jpg, so a case differs in the file, the
  // index or the path. The last one splits the same letters into folder "one" and name ".jpg":
  // simply joined, both paths would look alike, so the check has to keep the two parts apart.
  const Case cases[] = {
      {"as stored", original, atOne, {u"", u"one.jpg"}, true},
      {"contents and trailers swapped", swapped(0, span), atOne, {u"", u"one.jpg"}, false},
      {"contents swapped", swapped(0, one.size()), atOne, {u"", u"one.jpg"}, false},
      {"trailers swapped", swapped(one.size(), kContentTrailerSize), atOne, {u"", u"one.jpg"},
       false},
      {"pointing at the other content", original, atTwo, {u"", u"one.jpg"}, false},
      {"another file's name", original, atOne, {u"", u"two.jpg"}, false},
      {"another folder", original, atOne, {u"D:\\", u"one.jpg"}, false},
      {"the name split otherwise", original, atOne, {u"one", u".jpg"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(base::WriteFile(path, std::string_view(c.file)));
    std::vector<uint8_t> back;
    const bool ok = ContentError::kNone == ReadDecryptedContent(
        cache_, c.at, one.size(), c.path, storedOne.recordId, 0, one.size(),
        [&back](const uint8_t* bytes, size_t n) {
          back.insert(back.end(), bytes, bytes + n);
          return true;
        },
        cipher_.get());
    EXPECT_EQ(c.whole, ok);
    if (ok) {
      EXPECT_TRUE(back == one);
    }
  }
}

TEST_F(ScanCacheContentTest, NothingStoredOnFailure) {
  const auto content = Content(5000);
  // No key file is loaded into it, so it has no key.
  auto keyless = ContentCipher::Create();
  struct Case {
    const char* name;
    size_t length;
    size_t fail_at;
    const ContentCipher* cipher;
  };
  const Case cases[] = {
      {"empty content", 0, SIZE_MAX, cipher_.get()},
      {"no key", 5000, SIZE_MAX, keyless.get()},
      {"read fails first", 5000, 0, cipher_.get()},
      {"read fails midway", 5000, 3000, cipher_.get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> part(content.begin(), content.begin() + c.length);
    PieceSource source{&part, {1000}, c.fail_at};
    const StoredContent stored =
        AppendEncryptedContent(&cache_, std::ref(source), {u"", u"f.bin"}, c.cipher);
    // An empty content counts as not stored too: its index is invalid just as after an error.
    EXPECT_EQ(FileRecoverUtilBase::kInvalidIndex, stored.fileIndex);
    EXPECT_EQ(0, stored.zipedDataSize);
  }
  // The failed contents took no room; only the midway one touched the file.
  EXPECT_EQ(28u, cache_.GetWriteOffset());
  PieceSource source{&content, {700}};
  EXPECT_EQ(28, AppendEncryptedContent(&cache_, std::ref(source), {u"", u"f.bin"}, cipher_.get())
                     .fileIndex);

  // A source that throws leaves the cache usable.
  auto throwing = [](uint8_t*, uint32_t) -> int64_t {
    throw std::runtime_error("Error decrypting");
  };
  EXPECT_THROW(AppendEncryptedContent(&cache_, throwing, {u"", u"f.bin"}, cipher_.get()),
               std::runtime_error);
  // Beginning a blob shows that the throw left none open; CancelBlob then drops the one begun for
  // this check.
  EXPECT_TRUE(cache_.BeginBlob());
  cache_.CancelBlob();
}

TEST_F(ScanCacheContentTest, ALongContentThatFailsMidwayStoresNothing) {
  // Whole pieces: the first ones are being written while the failure comes.
  const auto content = Content(4 * kContentChunkSize);
  ContentStoreState state;
  // fail_at is two and a half pieces: the third still goes out, as two were handed over by then,
  // and the call after it gets -1.
  PieceSource failing{&content, {kContentChunkSize}, 5 * kContentChunkSize / 2};
  EXPECT_EQ(FileRecoverUtilBase::kInvalidIndex,
            AppendEncryptedContent(&cache_, std::ref(failing), {u"", u"f.bin"}, cipher_.get(), &state)
                .fileIndex);
  size_t calls = 0;
  auto throwing = [&](uint8_t* buffer, uint32_t capacity) -> int64_t {
    // Two full pieces come first, so the throw meets a store already under way. The count of 3
    // checked below shows that the source isn't called again afterwards.
    if (++calls == 3)
      throw std::runtime_error("Error decrypting");
    std::fill_n(buffer, capacity, uint8_t{7});
    return capacity;
  };
  EXPECT_THROW(AppendEncryptedContent(&cache_, throwing, {u"", u"f.bin"}, cipher_.get(), &state),
               std::runtime_error);
  EXPECT_EQ(3u, calls);

  // The next content takes the place the failed ones had (the first after
  // the file's header), and is whole.
  PieceSource source{&content, {kContentChunkSize}};
  // The state that went through both failures is used again, so anything they left in it would
  // show in the stored bytes.
  const StoredContent stored =
      AppendEncryptedContent(&cache_, std::ref(source), {u"", u"f.bin"}, cipher_.get(), &state);
  EXPECT_EQ(28, stored.fileIndex);
  EXPECT_TRUE(OneShot(content, stored.fileIndex) ==
              Stored(stored.fileIndex, static_cast<uint32_t>(content.size())));
}

TEST_F(ScanCacheContentTest, DecryptThroughTheProcessWideCipher) {
  base::ShadowingAtExitManager exit_manager;
  // Loads the key file that cipher_ created in the same folder during SetUp. The calls below name
  // no cipher and work with this one.
  ContentCipher::Get()->LoadOrCreateKeyFile(temp_.GetPath());
  // 777 = 48 * 16 + 9, so the last cipher block is incomplete.
  const auto content = Content(777);
  PieceSource source{&content, {100}};
  const StoredContent stored = AppendEncryptedContent(&cache_, std::ref(source), {u"", u"f.bin"});
  ASSERT_EQ(28, stored.fileIndex);
  auto sealed = cache_.ReadBlob(stored.fileIndex, 777);
  ASSERT_TRUE(sealed);
  const std::vector<uint8_t> iv = StoredIv(stored.fileIndex, 777);
  ASSERT_EQ(ContentCipher::kIvSize, iv.size());

  ByteBuffer out;
  EXPECT_EQ(-1, DecryptBlob(iv.data(), nullptr, 777, &out));
  EXPECT_EQ(-1, DecryptBlob(iv.data(), sealed.get(), 0, &out));
  EXPECT_EQ(-1, DecryptBlob(nullptr, sealed.get(), 777, &out));
  EXPECT_EQ(0u, out.Size());
  ASSERT_EQ(0, DecryptBlob(iv.data(), sealed.get(), 777, &out));
  EXPECT_TRUE(std::equal(content.begin(), content.end(), out.Data()));

  // A whole file of ciphertext; a missing one counts as done.
  const base::FilePath file = temp_.GetPath().Append(std::string_view("sealed"));
  // The file holds bare ciphertext without header or trailer, which is why the IV is passed in.
  ASSERT_TRUE(base::WriteFile(file, sealed.get(), 777));
  ByteBuffer from_file;
  ASSERT_EQ(0, DecryptFileToBuffer(file, iv.data(), &from_file));
  EXPECT_TRUE(std::equal(content.begin(), content.end(), from_file.Data()));
  ByteBuffer none;
  EXPECT_EQ(0, DecryptFileToBuffer(temp_.GetPath().Append(std::string_view("no")), iv.data(),
                                   &none));
  EXPECT_EQ(0u, none.Size());
}

TEST_F(ScanCacheContentTest, RangesAreReadAndDecryptedOnTheirOwn) {
  const auto content = Content(2 * kContentChunkSize + 1000);
  PieceSource source{&content, {kContentChunkSize}};
  const StoredContent stored =
      AppendEncryptedContent(&cache_, std::ref(source), {u"", u"f.bin"}, cipher_.get());
  ASSERT_EQ(28, stored.fileIndex);
  const uint64_t size = content.size();

  // Reads [from, from + count) piece by piece; *ok tells whether it succeeded.
  auto read = [&](uint64_t from, uint64_t count, bool* ok) {
    std::vector<uint8_t> got;
    *ok = ContentError::kNone == ReadDecryptedContent(
        cache_, stored.fileIndex, size, {u"", u"f.bin"}, stored.recordId, from, count,
        [&](const uint8_t* bytes, size_t length) {
          EXPECT_GT(length, 0u);
          EXPECT_LE(length, kContentChunkSize);  // one piece in memory
          got.insert(got.end(), bytes, bytes + length);
          return true;
        },
        cipher_.get());
    return got;
  };
  struct Case {
    uint64_t from;
    uint64_t count;
    bool ok;
  };
  // UINT64_MAX asks for everything from the start on. A range is cut at the end but must have at
  // least one byte inside the content, so {size, 1} and {5, 0} fail.
  const Case cases[] = {
      {0, UINT64_MAX, true},
      {0, 1, true},
      {15, 2, true},  // across a block boundary
      {16, 16, true},
      {17, 100, true},
      {kContentChunkSize - 5, 20, true},  // across a piece boundary
      {kContentChunkSize + 3, kContentChunkSize, true},
      {size - 1, 1, true},
      {size - 10, 100, true},  // cut at the end
      {size, 1, false},
      {size + 100, 1, false},
      {5, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << "+" << c.count);
    bool ok = false;
    const auto got = read(c.from, c.count, &ok);
    EXPECT_EQ(c.ok, ok);
    if (!c.ok)
      continue;
    // min comes before the addition, so a huge count can't overflow: size - 10 with count 100
    // gives size - 10 + 10. The subtraction can't wrap because the cases starting at or past the
    // end were skipped above.
    const uint64_t end = c.from + std::min(c.count, size - c.from);
    EXPECT_TRUE(std::vector<uint8_t>(content.begin() + c.from, content.begin() + end) == got);
  }

  // A range needs only its own blocks and the one before them: spoil every
  // other stored byte and it still reads right.
  const uint64_t from = kContentChunkSize + 100007;
  const uint64_t count = 5000;
  // Start of the block before the one that holds from, counted from the content's start. With from
  // % 16 == 7 that is 23 bytes before from. keepTo isn't rounded up: bytes behind the range in its
  // last block aren't needed either.
  const uint64_t keepFrom = from - from % 16 - 16;
  const uint64_t keepTo = from + count;
  {
    const base::FilePath path = cache_.GetFilePath();
    std::string bytes;
    ASSERT_TRUE(base::ReadFileToString(path, &bytes));
    // Stops at size, leaving the trailer as it was, since a range read refuses a content whose
    // trailer doesn't fit the record.
    for (uint64_t i = 0; i < size; ++i) {
      if (i < keepFrom || i >= keepTo)
        bytes[28 + i] = static_cast<char>(~bytes[28 + i]);
    }
    ASSERT_TRUE(base::WriteFile(path, std::string_view(bytes)));
  }
  bool ok = false;
  EXPECT_TRUE(std::vector<uint8_t>(content.begin() + from, content.begin() + from + count) ==
              read(from, count, &ok));
  EXPECT_TRUE(ok);
  // One block earlier is spoilt.
  EXPECT_FALSE(std::vector<uint8_t>(content.begin() + from - 16, content.begin() + from) ==
               read(from - 16, 16, &ok));

  // No key, a sink that stops, a content that does not lie in the file.
  auto keyless = ContentCipher::Create();
  auto sink = [](const uint8_t*, size_t) { return true; };
  const uint64_t id = stored.recordId;
  EXPECT_EQ(ContentError::kNoKey,
            ReadDecryptedContent(cache_, 28, size, {u"", u"f.bin"}, id, 0, 10, sink, keyless.get()));
  // The sink accepts the first piece and refuses the second; the count of 2 shows that reading
  // stops there although part of the content is left.
  int calls = 0;
  EXPECT_EQ(ContentError::kNotWritten,
            ReadDecryptedContent(
                cache_, 28, size, {u"", u"f.bin"}, id, 0, UINT64_MAX,
                [&](const uint8_t*, size_t) { return ++calls < 2; }, cipher_.get()));
  EXPECT_EQ(2, calls);
  // With one byte more, or an index one lower, the trailer isn't where the record says it must be.
  EXPECT_EQ(ContentError::kNotInDataFile,
            ReadDecryptedContent(cache_, 28, size + 1, {u"", u"f.bin"}, id, 0, 10, sink, cipher_.get()));
  EXPECT_EQ(ContentError::kNotInDataFile,
            ReadDecryptedContent(cache_, 27, size, {u"", u"f.bin"}, id, 0, 10, sink, cipher_.get()));
  EXPECT_EQ(ContentError::kNoIdentity,
            ReadDecryptedContent(cache_, 28, size, {u"", u"f.bin"}, 0, 0, 10, sink, cipher_.get()));
}

// Two files of one name and length (a camera's IMG_0001.JPG from two
// folders): each content is read back only for the record it was stored for,
// at its own place, in the data file of its own scan.
TEST_F(ScanCacheContentTest, AContentIsReadOnlyForItsOwnRecordOfItsOwnScan) {
  const auto first = Content(5000);
  auto second = first;
  std::reverse(second.begin(), second.end());
  const ContentPath paths[2] = {{u"D:\\DCIM\\100CANON\\", u"IMG_0001.JPG"},
                                {u"D:\\DCIM\\101CANON\\", u"IMG_0001.JPG"}};
  // An older scan of the same files, stored the same way under the same key.
  FileRecoverUtilBase older;
  older.SetFilePath(temp_.GetPath(), u"rkdata8.dat");
  StoredContent stored[2];
  StoredContent olderStored[2];
  for (int i = 0; i < 2; ++i) {
    PieceSource source{i == 0 ? &first : &second, {1000}};
    stored[i] = AppendEncryptedContent(&cache_, std::ref(source), paths[i], cipher_.get());
    // The older scan gets the two contents the other way round, so its file has the same indexes,
    // lengths and record ids but other bytes. The scan identity in its header is what tells it
    // from this scan's file.
    PieceSource again{i == 0 ? &second : &first, {1000}};
    olderStored[i] = AppendEncryptedContent(&older, std::ref(again), paths[i], cipher_.get());
    ASSERT_EQ(stored[i].fileIndex, olderStored[i].fileIndex);
    ASSERT_EQ(stored[i].recordId, olderStored[i].recordId);
  }
  ASSERT_NE(stored[0].recordId, stored[1].recordId);
  const int64_t atOne = stored[0].fileIndex;
  const int64_t atTwo = stored[1].fileIndex;
  const size_t span = first.size() + kContentTrailerSize;
  const base::FilePath path = cache_.GetFilePath();
  std::string original;
  ASSERT_TRUE(base::ReadFileToString(path, &original));
  std::string olderBytes;
  ASSERT_TRUE(base::ReadFileToString(older.GetFilePath(), &olderBytes));

  std::string swapped = original;  // both contents with their trailers
  // Both spans are taken from original, not from the string being changed, or the second replace
  // would copy the result of the first.
  swapped.replace(atOne, span, original.substr(atTwo, span));
  swapped.replace(atTwo, span, original.substr(atOne, span));
  std::string moved = original;  // the first also where the second was
  moved.replace(atTwo, span, original.substr(atOne, span));
  std::string relabelled = original;  // the first's trailer names the second's record
  // The record id lies at byte 16 of the trailer, low byte first; the check stays the one made for
  // the first record.
  for (int i = 0; i < 8; ++i)
    relabelled[atOne + first.size() + 16 + i] =
        static_cast<char>(stored[1].recordId >> (8 * i));
  std::string olderRelabelled = olderBytes;  // the older scan's, with this scan's identity
  // Puts this scan's 16 bytes of identity into the older header, so the file passes as this scan's
  // until the check is verified.
  olderRelabelled.replace(FileRecoverUtilBase::kScanIdAt, 16,
                          original.substr(FileRecoverUtilBase::kScanIdAt, 16));

  // The user's key replaced by another since.
  base::ScopedTempDir otherUser;
  ASSERT_TRUE(otherUser.CreateUniqueTempDir());
  auto otherKey = ContentCipher::Create();
  otherKey->LoadOrCreateKeyFile(otherUser.GetPath());
  ASSERT_NE(cipher_->KeyId(), otherKey->KeyId());
  // Another key, drawn because the key file could not be kept: a damaged
  // file that cannot be moved aside, every name for it taken.
  base::ScopedTempDir stuckUser;
  ASSERT_TRUE(stuckUser.CreateUniqueTempDir());
  const base::FilePath stuckData = stuckUser.GetPath().Append(std::string_view("data"));
  ASSERT_TRUE(base::CreateDirectory(stuckData, 0700));
  ASSERT_TRUE(base::WriteFile(stuckData.Append(std::string_view("locales.dat")),
                              std::string_view("damaged")));
  for (int i = 0; i < 100; ++i) {
    const std::string name = "locales.dat.bad" + (i ? std::to_string(i) : std::string());
    ASSERT_TRUE(base::WriteFile(stuckData.Append(std::string_view(name)), std::string_view("x")));
  }
  auto unkeptKey = ContentCipher::Create();
  unkeptKey->LoadOrCreateKeyFile(stuckUser.GetPath());
  ASSERT_TRUE(unkeptKey->HasKey());
  // The cipher has a key, but one that isn't on disk; the last case below expects an error of its
  // own for that instead of kOtherKey.
  ASSERT_FALSE(unkeptKey->KeySaved());

  struct Case {
    const char* what;
    // file and path refer to locals of the test, which saves a copy of the data file per case;
    // those must outlive the table.
    const std::string& file;
    int64_t at;
    uint64_t recordId;
    const ContentPath& path;
    ContentError expected;
    const ContentCipher* cipher;
  };
  const ContentCipher* const key = cipher_.get();
  // The expected error depends on what gives the mismatch away. A header with another scan
  // identity gives kOtherScan, and a trailer naming another record gives kOtherRecord. Where both
  // fit but the path, the place or the bytes don't belong together, as when a content is copied
  // with its trailer to atTwo, the check fails and gives kAltered.
  const Case cases[] = {
      {"as stored", original, atOne, stored[0].recordId, paths[0], ContentError::kNone, key},
      {"the second as stored", original, atTwo, stored[1].recordId, paths[1],
       ContentError::kNone, key},
      {"places and record identities exchanged between the records", original, atTwo,
       stored[1].recordId, paths[0], ContentError::kAltered, key},
      {"folders exchanged between the records", original, atOne, stored[0].recordId, paths[1],
       ContentError::kAltered, key},
      {"places exchanged between the records", original, atTwo, stored[0].recordId, paths[0],
       ContentError::kOtherRecord, key},
      {"two records at one content", original, atOne, stored[1].recordId, paths[1],
       ContentError::kOtherRecord, key},
      {"contents exchanged in the data file", swapped, atOne, stored[0].recordId, paths[0],
       ContentError::kOtherRecord, key},
      {"a content moved to another place", moved, atTwo, stored[0].recordId, paths[0],
       ContentError::kAltered, key},
      {"a trailer naming another record", relabelled, atOne, stored[1].recordId, paths[1],
       ContentError::kAltered, key},
      {"an older scan's data file", olderBytes, atOne, stored[0].recordId, paths[0],
       ContentError::kOtherScan, key},
      {"an older scan's data file with this scan's identity", olderRelabelled, atOne,
       stored[0].recordId, paths[0], ContentError::kAltered, key},
      {"read with another key", original, atOne, stored[0].recordId, paths[0],
       ContentError::kOtherKey, otherKey.get()},
      {"read with a key that could not be kept", original, atOne, stored[0].recordId, paths[0],
       ContentError::kKeyNotKept, unkeptKey.get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(base::WriteFile(path, std::string_view(c.file)));
    std::vector<uint8_t> back;
    EXPECT_EQ(c.expected, ReadDecryptedContent(cache_, c.at, first.size(), c.path, c.recordId,
                                               0, first.size(),
                                               [&back](const uint8_t* bytes, size_t n) {
                                                 back.insert(back.end(), bytes, bytes + n);
                                                 return true;
                                               },
                                               c.cipher));
    if (c.expected == ContentError::kNone) {
      // Both contents have the same length, so the index decides which bytes are due.
      EXPECT_TRUE(back == (c.at == atOne ? first : second));
    }
  }
}

}  // namespace
