/*
 * Checks the cipher that encrypts contents and the key file it draws its key from. Most tests put
 * some state at data/locales.dat in a temporary user folder, make a cipher from that folder, then
 * look at the file, the names beside it and what the cipher produces. A published known answer
 * shows whether a given key file was really used, since its key must turn a fixed text into fixed
 * bytes. The later tests cover appending to buffers, refused input, streams against one-shot calls
 * and the process-wide object.
 */
#include "model/ContentCipher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/files/file_util.h"
#include "base/files/scoped_temp_dir.h"
#include "common/byte_buffer.h"

namespace {

// AES-256 CFB128 known answer (NIST SP 800-38A, F.3.17).
const char kNistKeyFile[] =
    "\x60\x3d\xeb\x10\x15\xca\x71\xbe\x2b\x73\xae\xf0\x85\x7d\x77\x81"
    "\x1f\x35\x2c\x07\x3b\x61\x08\xd7\x2d\x98\x10\xa3\x09\x14\xdf\xf4"
    "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f";
// Two 16-byte blocks. Under the first 32 bytes of kNistKeyFile and kNistIv they must encrypt to
// kNistCipher.
const char kNistPlain[] =
    "\x6b\xc1\xbe\xe2\x2e\x40\x9f\x96\xe9\x3d\x7e\x11\x73\x93\x17\x2a"
    "\xae\x2d\x8a\x57\x1e\x03\xac\x9c\x9e\xb7\x6f\xac\x45\xaf\x8e\x51";
const char kNistCipher[] =
    "\xdc\x7e\x84\xbf\xda\x79\x16\x4b\x7e\xcd\x84\x86\x98\x5d\x38\x60"
    "\x39\xff\xed\x14\x3b\x28\xb1\xc8\x32\x11\x3c\x63\x31\xe5\x40\x7b";

// The IV of the known answer; the key file's IV field holds the same bytes,
// which the cipher does not use.
const char* const kNistIv = kNistKeyFile + 32;

// The pointer carries no length, so callers pass one: these arrays may hold zero bytes and end in
// a terminator that is not data.
const uint8_t* U8(const char* s) {
  return reinterpret_cast<const uint8_t*>(s);
}

std::string Bytes(const ByteBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.Data()),
                     static_cast<size_t>(buffer.Size()));
}

// The result of the read is not checked, so a missing file shows up as an empty string and fails
// the comparison at the caller. Links are followed, unlike in ModeOf.
std::string FileBytes(const base::FilePath& path) {
  std::string bytes;
  base::ReadFileToString(path, &bytes);
  return bytes;
}

// Looks at the name itself, not at what a link points to. The mask drops the file type and keeps
// the permission bits; 0 means that nothing could be examined.
mode_t ModeOf(const base::FilePath& path) {
  struct stat st;
  if (lstat(path.value().c_str(), &st) != 0)
    return 0;
  return st.st_mode & 07777;
}

// The temporary folder stands for the user folder. SetUp names the data folder but does not create
// it, so a test can see the cipher make it.
class ContentCipherTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.CreateUniqueTempDir());
    data_ = temp_.GetPath().Append(std::string_view("data"));
    key_file_ = data_.Append(std::string_view("locales.dat"));
  }

  // A cipher keyed from the temporary user folder.
  std::unique_ptr<ContentCipher> Keyed() {
    auto cipher = ContentCipher::Create();
    cipher->LoadOrCreateKeyFile(temp_.GetPath());
    return cipher;
  }

  // Serves as a fingerprint of the key: text and IV are fixed, so two ciphers with the same key
  // give the same 32 bytes, and the key of kNistKeyFile gives kNistCipher.
  std::string EncryptNist(const ContentCipher& cipher) {
    ByteBuffer out;
    EXPECT_EQ(0, cipher.Encrypt(U8(kNistIv), U8(kNistPlain), 32, &out));
    return Bytes(out);
  }

  base::ScopedTempDir temp_;
  base::FilePath data_;
  base::FilePath key_file_;
};

TEST_F(ContentCipherTest, KeyFileIsUsedOrMadeOrMovedAside) {
  // The length is given because the IV field starts with a zero byte: a plain conversion from a C
  // string would stop after the 32 bytes of the key.
  const std::string nist(kNistKeyFile, 48);
  // The key file as this version writes it: the key, the IV field and their
  // check, added to a file of an earlier version when it is first read.
  ASSERT_TRUE(base::CreateDirectory(data_, 0700));
  ASSERT_TRUE(base::WriteFile(key_file_, std::string_view(nist)));
  // The cipher itself is dropped; the call is made for its effect on the file, which grows from 48
  // to 64 bytes.
  Keyed();
  const std::string checked = FileBytes(key_file_);
  ASSERT_EQ(64u, checked.size());
  EXPECT_EQ(nist, checked.substr(0, 48));
  EXPECT_EQ("VKQK", checked.substr(48, 4));
  // Takes the string by value, so the good copy stays intact for the other cases. One bit changes.
  auto flipped = [](std::string bytes, size_t at) {
    bytes[at] ^= 0x10;
    return bytes;
  };

  struct Case {
    const char* name;
    bool exists;
    std::string existing;
    bool used;             // the existing file's first 48 bytes are the key
    std::string after;     // the file afterwards when used
    const char* moved;     // name the unusable file gets (the user is told), or null
  };
  // Offsets in the 64 bytes: key 0 to 31, IV field 32 to 47, tag 48 to 51, rest of the check 52 to
  // 63. A flip at 5, 40 or 60 leaves the tag whole, the check fails and the file is moved aside.
  // With the tag damaged or the check cut short, the first 48 bytes are used unchecked and the
  // file is left as it is. Under 48 bytes there is no whole key.
  const Case cases[] = {
      {"missing", false, "", false, "", nullptr},
      {"of an earlier version", true, nist, true, checked, nullptr},
      {"as written", true, checked, true, checked, nullptr},
      {"longer", true, nist + "trailing-junk", true, nist + "trailing-junk", nullptr},
      {"cut within its check", true, checked.substr(0, 56), true, checked.substr(0, 56),
       nullptr},
      {"the check's tag damaged", true, flipped(checked, 49), true, flipped(checked, 49),
       nullptr},
      {"a byte of the key flipped", true, flipped(checked, 5), false, "", "locales.dat.bad"},
      {"a byte of the IV field flipped", true, flipped(checked, 40), false, "",
       "locales.dat.bad"},
      {"a byte of the check flipped", true, flipped(checked, 60), false, "", "locales.dat.bad"},
      {"short", true, nist.substr(0, 47), false, "", "locales.dat.bad"},
      {"cut to 10 bytes", true, checked.substr(0, 10), false, "", "locales.dat.bad"},
      {"one byte", true, "x", false, "", "locales.dat.bad"},
      {"emptied", true, "", false, "", "locales.dat.bad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(base::DeleteFile(data_, true));
    if (c.exists) {
      ASSERT_TRUE(base::CreateDirectory(data_, 0700));
      ASSERT_TRUE(base::WriteFile(key_file_, std::string_view(c.existing)));
    }

    auto cipher = Keyed();
    ASSERT_TRUE(cipher->HasKey());
    EXPECT_TRUE(cipher->KeySaved());
    base::FilePath keptAs;
    // A file that was used, or never existed, must give no notice.
    EXPECT_EQ(c.moved != nullptr, cipher->TakeUnusableKeyFile(&keptAs));
    base::FilePath again;
    EXPECT_FALSE(cipher->TakeUnusableKeyFile(&again));  // told once
    EXPECT_TRUE(again.empty());
    const std::string key_bytes = FileBytes(key_file_);
    if (c.used) {
      EXPECT_EQ(c.after, key_bytes);  // the key never rewritten
      // The known answer can only come out if the key in the file was taken over, not replaced by
      // a new one.
      EXPECT_EQ(std::string(kNistCipher, 32), EncryptNist(*cipher));
      continue;
    }
    EXPECT_EQ(64u, key_bytes.size());
    // The damaged files hold most of the old key, so this shows that a fresh one was made rather
    // than the remains reused.
    EXPECT_NE(nist, key_bytes.substr(0, 48));
    EXPECT_EQ(0600u, ModeOf(key_file_));
    if (!c.exists) {
      EXPECT_EQ(0700u, ModeOf(data_));
    }
    if (c.moved) {
      EXPECT_EQ(data_.Append(std::string_view(c.moved)).value(), keptAs.value());
      EXPECT_EQ(c.existing, FileBytes(data_.Append(std::string_view(c.moved))));
    }

    // Another run of the same user gets the same key back, with its identity.
    auto nextRun = Keyed();
    EXPECT_FALSE(nextRun->TakeUnusableKeyFile(&keptAs));
    EXPECT_EQ(key_bytes, FileBytes(key_file_));
    EXPECT_EQ(EncryptNist(*cipher), EncryptNist(*nextRun));
    EXPECT_EQ(cipher->KeyId(), nextRun->KeyId());
  }
}

TEST_F(ContentCipherTest, UnusableKeyFilesAreNeverOverwrittenOrFollowed) {
  ASSERT_TRUE(base::CreateDirectory(data_, 0700));
  // An earlier bad file is kept too.
  ASSERT_TRUE(base::WriteFile(data_.Append(std::string_view("locales.dat.bad")),
                              std::string_view("first")));
  const base::FilePath elsewhere = temp_.GetPath().Append(std::string_view("target"));
  ASSERT_TRUE(base::WriteFile(elsewhere, std::string_view(kNistKeyFile, 48)));
  ASSERT_EQ(0, symlink(elsewhere.value().c_str(), key_file_.value().c_str()));

  auto cipher = Keyed();
  ASSERT_TRUE(cipher->HasKey());
  // The link's target is a valid key file, so a cipher that followed the link would produce the
  // known answer here.
  EXPECT_NE(std::string(kNistCipher, 32), EncryptNist(*cipher));
  EXPECT_EQ("first", FileBytes(data_.Append(std::string_view("locales.dat.bad"))));
  const base::FilePath moved = data_.Append(std::string_view("locales.dat.bad1"));
  // The link itself must have been renamed, not its target copied. If nothing is at the new name,
  // the 0 returned makes the comparison fail.
  EXPECT_EQ(static_cast<mode_t>(S_IFLNK), [&] {
    struct stat st;
    return lstat(moved.value().c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0u;
  }());
  EXPECT_EQ(std::string(kNistKeyFile, 48), FileBytes(elsewhere));
  EXPECT_EQ(ContentCipher::kCheckedKeyFileSize, FileBytes(key_file_).size());
  EXPECT_EQ(0600u, ModeOf(key_file_));
}

TEST_F(ContentCipherTest, AKeyFileThatIsAFifoIsMovedAsideWithoutWaiting) {
  ASSERT_TRUE(base::CreateDirectory(data_, 0700));
  ASSERT_EQ(0, mkfifo(key_file_.value().c_str(), 0600));
  // An open that waits for a writer never returns here.
  auto cipher = Keyed();
  ASSERT_TRUE(cipher->HasKey());
  EXPECT_TRUE(cipher->KeySaved());
  base::FilePath keptAs;
  EXPECT_TRUE(cipher->TakeUnusableKeyFile(&keptAs));
  EXPECT_EQ(data_.Append(std::string_view("locales.dat.bad")).value(), keptAs.value());
  // Examined by name, without opening it: reading the fifo here would wait for a writer.
  struct stat st;
  ASSERT_EQ(0, lstat(keptAs.value().c_str(), &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(ContentCipher::kCheckedKeyFileSize, FileBytes(key_file_).size());
}

TEST_F(ContentCipherTest, ANewKeyNeverReplacesAFileThatStaysAtItsName) {
  // Every name a damaged file could be moved to is taken, so it stays where
  // the new key would go.
  const base::FilePath victim = temp_.GetPath().Append(std::string_view("victim"));
  struct Case {
    const char* what;
    bool link;  // the key file is a link to |victim|
  };
  for (const Case& c : {Case{"a damaged file", false}, Case{"a link elsewhere", true}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(base::DeleteFile(data_, true));
    ASSERT_TRUE(base::CreateDirectory(data_, 0700));
    // For 0 the name has no number, so the 100 names run from locales.dat.bad and locales.dat.bad1
    // to locales.dat.bad99.
    for (int i = 0; i < 100; ++i) {
      const std::string name = "locales.dat.bad" + (i ? std::to_string(i) : std::string());
      ASSERT_TRUE(base::WriteFile(data_.Append(std::string_view(name)), std::string_view("x")));
    }
    ASSERT_TRUE(base::WriteFile(victim, std::string_view("damaged")));
    if (c.link)
      ASSERT_EQ(0, symlink(victim.value().c_str(), key_file_.value().c_str()));
    else
      ASSERT_TRUE(base::WriteFile(key_file_, std::string_view("damaged")));

    auto cipher = Keyed();
    ASSERT_TRUE(cipher->HasKey());
    // The cipher works with a key held in memory, but reports that it is not on disk, so a later
    // run could not get it back.
    EXPECT_FALSE(cipher->KeySaved());
    base::FilePath keptAs;
    EXPECT_TRUE(cipher->TakeUnusableKeyFile(&keptAs));
    // The notice is given although the file could not be moved; the empty path tells the two
    // outcomes apart.
    EXPECT_TRUE(keptAs.empty());
    EXPECT_EQ("damaged", FileBytes(key_file_));
    EXPECT_EQ("damaged", FileBytes(victim));
    ASSERT_TRUE(base::DeleteFile(key_file_, false));
  }
}

TEST_F(ContentCipherTest, EncryptAndDecryptRoundTrip) {
  ASSERT_TRUE(base::CreateDirectory(data_, 0700));
  ASSERT_TRUE(base::WriteFile(key_file_, std::string_view(kNistKeyFile, 48)));
  auto cipher = Keyed();

  // Lengths below, at and just past the 16-byte block, and one byte past 64 KiB.
  for (size_t length : {1u, 10u, 15u, 16u, 17u, 32u, 1000u, 65537u}) {
    SCOPED_TRACE(length);
    std::string plain(length, '\0');
    // The first 32 bytes equal kNistPlain because i / 32 is 0 there, so every length can be
    // compared with the start of the known answer. Later repeats differ from it.
    for (size_t i = 0; i < length; ++i)
      plain[i] = kNistPlain[i % 32] ^ static_cast<char>(i / 32);

    // Appended behind what the buffer holds, exactly as long as the input.
    ByteBuffer sealed;
    ASSERT_TRUE(sealed.Append("pre", 3));
    ASSERT_EQ(0, cipher->Encrypt(U8(kNistIv), U8(plain.data()), length, &sealed));
    ASSERT_EQ(3 + length, sealed.Size());
    const std::string cipher_text = Bytes(sealed).substr(3);
    EXPECT_EQ(std::string(kNistCipher, std::min<size_t>(length, 32)),
              cipher_text.substr(0, 32));

    ByteBuffer opened;
    ASSERT_EQ(0, cipher->Decrypt(U8(kNistIv), U8(cipher_text.data()), length, &opened));
    EXPECT_EQ(plain, Bytes(opened));

    // The string overload must append too, behind the "x", and yield the same bytes as the buffer
    // overload.
    std::string as_string = "x";
    ASSERT_EQ(0, cipher->Encrypt(U8(kNistIv), U8(plain.data()), length, &as_string));
    EXPECT_EQ("x" + cipher_text, as_string);
    std::string back;
    ASSERT_EQ(0, cipher->Decrypt(U8(kNistIv), U8(cipher_text.data()), length, &back));
    EXPECT_EQ(plain, back);
  }
}

TEST_F(ContentCipherTest, NothingToDoOrNoKey) {
  auto keyless = ContentCipher::Create();
  keyless->LoadOrCreateKeyFile(base::FilePath());  // empty folder: nothing
  EXPECT_FALSE(keyless->HasKey());
  EXPECT_FALSE(base::PathExists(data_));
  auto keyed = Keyed();

  struct Case {
    const ContentCipher* cipher;
    const uint8_t* iv;
    const uint8_t* bytes;
    size_t length;
    // Expected return values. Encrypting without a key returns 0 but appends nothing, so callers
    // cannot take 0 as proof of output; empty input gives -1 even then.
    int encrypt;
    int decrypt;
  };
  const uint8_t some[4] = {1, 2, 3, 4};
  const uint8_t iv[ContentCipher::kIvSize] = {9};
  const Case cases[] = {
      {keyed.get(), iv, some, 0, -1, -1},
      {keyed.get(), iv, nullptr, 4, -1, -1},
      {keyed.get(), nullptr, some, 4, -1, -1},
      {keyless.get(), iv, some, 4, 0, -1},  // stores nothing, reads nothing
      {keyless.get(), iv, some, 0, -1, -1},
  };
  for (const Case& c : cases) {
    ByteBuffer out;
    EXPECT_EQ(c.encrypt, c.cipher->Encrypt(c.iv, c.bytes, c.length, &out));
    EXPECT_EQ(c.decrypt, c.cipher->Decrypt(c.iv, c.bytes, c.length, &out));
    EXPECT_EQ(0u, out.Size());
  }
  EXPECT_EQ(nullptr, keyless->NewEncryptStream());
  EXPECT_EQ(nullptr, keyless->NewDecryptStream(iv, "owner"));
  EXPECT_EQ(nullptr, keyless->NewDecryptStreamWithin(iv));
}

TEST_F(ContentCipherTest, StreamEqualsOneShot) {
  auto cipher = Keyed();
  std::vector<uint8_t> plain(100000);
  for (size_t i = 0; i < plain.size(); ++i)
    plain[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
  auto stream = cipher->NewEncryptStream();
  ASSERT_NE(nullptr, stream);
  std::vector<std::string> ivs;
  // Pieces that do not end on a block boundary make the stream carry its position within a block
  // from one call to the next. With 65535, the 100000 bytes go in as 65535 and then 34465.
  for (size_t piece : {1u, 7u, 16u, 17u, 4096u, 65535u}) {
    SCOPED_TRACE(piece);
    // Each content from a fresh IV of its own.
    stream->Begin("owner");
    // Copied out, since the next Begin replaces the stream's IV and the earlier ones are needed
    // for comparison.
    const std::string iv(reinterpret_cast<const char*>(stream->iv()), ContentCipher::kIvSize);
    EXPECT_EQ(ivs.end(), std::find(ivs.begin(), ivs.end(), iv));
    ivs.push_back(iv);
    ByteBuffer whole;
    // The one-shot call gets the stream's IV; under any other the two outputs could not match.
    ASSERT_EQ(0, cipher->Encrypt(stream->iv(), plain.data(), plain.size(), &whole));
    std::vector<uint8_t> out = plain;  // in place
    for (size_t at = 0; at < out.size(); at += piece) {
      const size_t n = std::min(piece, out.size() - at);
      stream->Process(out.data() + at, out.data() + at, n);
    }
    EXPECT_TRUE(std::equal(out.begin(), out.end(), whole.Data()));
  }
}

TEST_F(ContentCipherTest, ProcessWideObjectIsKeyedThroughLoadKey) {
  // Exit callbacks registered from here on run when this object goes out of scope, not at the end
  // of the process.
  base::ShadowingAtExitManager exit_manager;
  ContentCipher* cipher = ContentCipher::Get();
  ASSERT_NE(nullptr, cipher);
  EXPECT_EQ(cipher, ContentCipher::Get());
  ContentCipher::LoadKey(temp_.GetPath().AsUTF16());
  // The pointer was taken before the key was loaded, so LoadKey must key the existing object in
  // place.
  EXPECT_TRUE(cipher->HasKey());
  EXPECT_EQ(ContentCipher::kCheckedKeyFileSize, FileBytes(key_file_).size());
}

}  // namespace
