/*
 * Checks that ContentHash, given a file's record, returns the lowercase hex SHA-256 of the content
 * stored for it, and an empty string when the record leads to no stored content. Store writes a
 * computable byte pattern through the encrypting writer and fills in the record, while
 * HashOfPattern generates the same bytes again for the expected digest. SetUp has to load the key
 * and open the store before Store is called.
 */
#include "tools/scanprobe/content_hash.h"

#include <gtest/gtest.h>

#include <cryptopp/hex.h>
#include <cryptopp/sha.h>

#include <algorithm>
#include <string>

#include "base/at_exit.h"
#include "base/files/scoped_temp_dir.h"
#include "model/ContentCipher.h"
#include "model/RecoverFileInfo.h"
#include "model/RestoreFileUtil.h"
#include "model/ScanCacheContent.h"
#include "tests/support/address_limit.h"

namespace {

uint8_t PatternByte(uint64_t i) {
  // The shifted term changes every 512 bytes, so the pattern repeats only after 128 KiB and a
  // misplaced block shows: byte 0 is 0, byte 512 is 1.
  return static_cast<uint8_t>((i * 167) ^ (i >> 9));
}

// The same hash, computed here from the bytes as they were stored.
std::string HashOfPattern(uint64_t length) {
  CryptoPP::SHA256 hash;
  std::string piece(1 << 16, '\0');
  for (uint64_t at = 0; at < length; at += piece.size()) {
    // The last piece may be short: a length of 1000 hashes 1000 bytes of the 65536 in the buffer.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), length - at));
    for (size_t i = 0; i < n; ++i)
      piece[i] = static_cast<char>(PatternByte(at + i));
    hash.Update(reinterpret_cast<const uint8_t*>(piece.data()), n);
  }
  uint8_t digest[CryptoPP::SHA256::DIGESTSIZE];
  hash.Final(digest);
  std::string hex;
  CryptoPP::HexEncoder encoder(new CryptoPP::StringSink(hex), false);
  encoder.Put(digest, sizeof(digest));
  encoder.MessageEnd();
  return hex;
}

class ContentHashTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    ContentCipher::Get()->LoadOrCreateKeyFile(temp_.GetPath());
    ASSERT_TRUE(RestoreFileUtil::GetInstance()->InitIn(temp_.GetPath(),
                                                       [] { return uint64_t{31}; }));
  }

  RecoverFileInfo Store(uint64_t length) {
    uint64_t at = 0;
    const StoredContent stored = AppendEncryptedContent(
        RestoreFileUtil::GetInstance(), [&](uint8_t* buffer, uint32_t capacity) -> int64_t {
          // The capacity limits each call, and at carries the position to the next one; once it
          // reaches length, the reader returns 0.
          const uint64_t n = std::min<uint64_t>(capacity, length - at);
          for (uint64_t i = 0; i < n; ++i)
            buffer[i] = PatternByte(at + i);
          at += n;
          return static_cast<int64_t>(n);
        },
        {u"", u"found.bin"});
    RecoverFileInfo info;
    info.fileName = u"found.bin";
    info.dataSize = static_cast<int64_t>(length);
    info.zipedDataSize = stored.zipedDataSize;
    info.fileIndex = stored.fileIndex;
    info.recordId = stored.recordId;
    return info;
  }

  base::ShadowingAtExitManager exitManager_;
  base::ScopedTempDir temp_;
};

TEST_F(ContentHashTest, HashesTheStoredContentOrNothing) {
  const RecoverFileInfo small = Store(1000);
  EXPECT_EQ(HashOfPattern(1000), ContentHash(small));
  RecoverFileInfo none;
  none.dataSize = 1000;
  EXPECT_EQ("", ContentHash(none));
}

TEST_F(ContentHashTest, AFoundFileIsHashedInBoundedMemory) {
  if (!TOLVANE_ADDRESS_LIMIT_WORKS)
    GTEST_SKIP() << "the address sanitizer reserves more than any limit allows";
  // Far more than the hash may hold in memory.
  constexpr uint64_t kLength = 48ull << 20;
  const RecoverFileInfo big = Store(kLength);
  ASSERT_EQ(static_cast<int64_t>(kLength), big.zipedDataSize);
  // Worked out before the limit applies, so that only ContentHash runs within 16 MiB of headroom,
  // too little to hold the 48 MiB content whole.
  const std::string expected = HashOfPattern(kLength);
  EXPECT_EQ(0, test_support::RunWithAddressHeadroom(
                   16ull << 20, [&] { return ContentHash(big) == expected ? 0 : 1; }));
}

}  // namespace
