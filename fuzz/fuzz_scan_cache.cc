// The scan cache: stored contents read back from a crafted cache file and
// decrypted, and the cipher's key file.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/files/file_util.h"
#include "base/le_bytes.h"
#include "common/byte_buffer.h"
#include "fuzz/fuzz_support.h"
#include "model/ContentCipher.h"
#include "model/FileRecoverUtilBase.h"
#include "model/ScanCacheContent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::FilePath& dir = fuzz::WorkDir();
  static bool keyed = false;
  if (!keyed) {
    ContentCipher::Get()->LoadOrCreateKeyFile(dir);
    keyed = true;
  }

  // The first eight bytes are the offset and length of the record that
  // points into the file (missing bytes count as 0); the rest is the file.
  uint8_t header[8] = {};
  if (size) std::memcpy(header, data, std::min<size_t>(size, sizeof(header)));
  const base::LeReader fields(header, sizeof(header));
  const uint32_t offset = fields.U32(0);
  const uint32_t length = fields.U32(4);
  const uint8_t* file = size > 8 ? data + 8 : data;
  const size_t fileSize = size > 8 ? size - 8 : 0;
  fuzz::WriteInput("rkdata1.dat", file, fileSize);

  FileRecoverUtilBase cache;
  cache.SetFilePath(dir, u"rkdata1.dat");
  // The scan the input's header names, so that its contents are read on.
  FileRecoverUtilBase::ScanId scanId{};
  if (fileSize >= FileRecoverUtilBase::kHeaderSize)
    std::memcpy(scanId.data(), file + FileRecoverUtilBase::kScanIdAt, scanId.size());
  cache.SetScanId(&scanId);
  const uint8_t zeroIv[ContentCipher::kIvSize] = {};
  std::unique_ptr<uint8_t[]> blob = cache.ReadBlob(offset, length);
  if (blob) {
    FUZZ_CHECK(length > 0 && offset >= FileRecoverUtilBase::kHeaderSize);
    FUZZ_CHECK(uint64_t{offset} + length <= fileSize);
    FUZZ_CHECK(std::memcmp(file, "VKQD", 4) == 0);
    FUZZ_CHECK(std::memcmp(blob.get(), file + offset, length) == 0);
    ByteBuffer plain;
    FUZZ_CHECK(DecryptBlob(zeroIv, blob.get(), length, &plain) == 0);
    FUZZ_CHECK(plain.Size() == length);
    // A range is read only from a content that its trailer follows, and
    // decrypts to the same bytes as the whole; the whole content only with
    // its check, which a crafted file cannot forge.
    for (const uint64_t from : {uint64_t{length / 3}, uint64_t{0}}) {
      std::string range;
      const bool read = ContentError::kNone ==
                        ReadDecryptedContent(cache, offset, length, {u"", u"f.bin"}, 1, from, length,
                                             [&range](const uint8_t* bytes, size_t count) {
                                               range.append(
                                                   reinterpret_cast<const char*>(bytes), count);
                                               return true;
                                             });
      if (!read)
        continue;
      FUZZ_CHECK(from > 0);
      FUZZ_CHECK(uint64_t{offset} + length + kContentTrailerSize <= fileSize);
      FUZZ_CHECK(std::memcmp(file + offset + length, "VKQC", 4) == 0);
      // Decrypted from the IV in the trailer, the whole gives the range.
      ByteBuffer own;
      FUZZ_CHECK(DecryptBlob(file + offset + length + 24, blob.get(), length, &own) == 0);
      FUZZ_CHECK(range.size() == length - from &&
                 std::memcmp(range.data(), own.Data() + from, range.size()) == 0);
    }
  }

  // A content of the input's bytes, stored by the program, reads back whole;
  // spoilt at a byte the input chooses, or read at a shifted index, it fails.
  if (size > 0 && size <= kContentChunkSize) {
    const base::FilePath stored = dir.Append(std::string_view("rkdata2.dat"));
    base::DeleteFile(stored, false);
    FileRecoverUtilBase own;
    own.SetFilePath(dir, u"rkdata2.dat");
    bool given = false;
    const StoredContent content = AppendEncryptedContent(
        &own,
        [&](uint8_t* buffer, uint32_t capacity) -> int64_t {
          if (given) return 0;
          given = true;
          std::memcpy(buffer, data, std::min<size_t>(size, capacity));
          return static_cast<int64_t>(std::min<size_t>(size, capacity));
        },
        {u"", u"own.bin"});
    FUZZ_CHECK(content.fileIndex == FileRecoverUtilBase::kHeaderSize);
    FUZZ_CHECK(content.zipedDataSize == static_cast<int64_t>(size));
    std::string back;
    auto collect = [&back](const uint8_t* bytes, size_t count) {
      back.append(reinterpret_cast<const char*>(bytes), count);
      return true;
    };
    auto read = [&](int64_t at, const char16_t* name, uint64_t record) {
      return ReadDecryptedContent(own, at, size, {u"", name}, record, 0, size, collect) ==
             ContentError::kNone;
    };
    FUZZ_CHECK(read(content.fileIndex, u"own.bin", content.recordId));
    FUZZ_CHECK(back.size() == size && std::memcmp(back.data(), data, size) == 0);
    // It is the content of that file and record only.
    FUZZ_CHECK(!read(content.fileIndex, u"other.bin", content.recordId));
    FUZZ_CHECK(!read(content.fileIndex, u"own.bin", content.recordId + 1));
    // The first byte chooses what is spoilt: a shift of the index, or one
    // byte of the ciphertext or trailer.
    const uint64_t span = size + kContentTrailerSize;
    const uint64_t pick = (uint64_t{data[0]} << 8 | data[size - 1]) % (span + 2);
    if (pick >= span) {
      const int64_t shift = pick == span ? 1 : -1;
      FUZZ_CHECK(!read(content.fileIndex + shift, u"own.bin", content.recordId));
    } else {
      std::string bytes;
      FUZZ_CHECK(base::ReadFileToString(stored, &bytes));
      bytes[content.fileIndex + pick] = static_cast<char>(~bytes[content.fileIndex + pick]);
      FUZZ_CHECK(base::WriteFile(stored, std::string_view(bytes)));
      FUZZ_CHECK(!read(content.fileIndex, u"own.bin", content.recordId));
    }
  }
  ByteBuffer whole;
  const int decrypted =
      DecryptFileToBuffer(dir.Append(std::string_view("rkdata1.dat")), zeroIv, &whole);
  FUZZ_CHECK(decrypted == (fileSize == 0 ? -1 : 0));
  if (decrypted == 0) FUZZ_CHECK(whole.Size() == fileSize);

  // The same bytes as a key file: used when long enough and not failing a
  // whole check, else moved aside and told.
  const base::FilePath keyDir = dir.Append(std::string_view("key"));
  base::DeleteFile(keyDir, true);
  base::CreateDirectory(keyDir.Append(std::string_view("data")));
  const base::FilePath keyFile = ContentCipher::KeyFilePath(keyDir);
  FUZZ_CHECK(base::WriteFile(keyFile, data, size));
  std::unique_ptr<ContentCipher> cipher = ContentCipher::Create();
  cipher->LoadOrCreateKeyFile(keyDir);
  FUZZ_CHECK(cipher->HasKey());
  std::string kept;
  FUZZ_CHECK(base::ReadFileToString(keyFile, &kept));
  base::FilePath keptAs;
  if (!cipher->TakeUnusableKeyFile(&keptAs)) {
    // Never rewritten; one of an earlier version gets its check behind it.
    FUZZ_CHECK(size >= ContentCipher::kKeyFileSize);
    FUZZ_CHECK(kept.size() == (size == ContentCipher::kKeyFileSize
                                   ? ContentCipher::kCheckedKeyFileSize
                                   : size));
    FUZZ_CHECK(std::memcmp(kept.data(), data, size) == 0);
  } else {
    FUZZ_CHECK(size < ContentCipher::kKeyFileSize ||
               (size >= ContentCipher::kCheckedKeyFileSize &&
                std::memcmp(data + ContentCipher::kKeyFileSize, "VKQK", 4) == 0));
    FUZZ_CHECK(kept.size() == ContentCipher::kCheckedKeyFileSize);
    FUZZ_CHECK(keptAs.value() == keyFile.value() + ".bad");
    std::string aside;
    FUZZ_CHECK(base::ReadFileToString(keptAs, &aside));
    FUZZ_CHECK(aside.size() == size && (size == 0 || std::memcmp(aside.data(), data, size) == 0));
  }
  std::string sealed, opened;
  FUZZ_CHECK(cipher->Encrypt(zeroIv, reinterpret_cast<const uint8_t*>("content"), 7, &sealed) ==
             0);
  FUZZ_CHECK(cipher->Decrypt(zeroIv, reinterpret_cast<const uint8_t*>(sealed.data()),
                             sealed.size(), &opened) == 0);
  FUZZ_CHECK(opened == "content");
  return 0;
}
