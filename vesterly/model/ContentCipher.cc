#include "model/ContentCipher.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include <cryptopp/aes.h>
#include <cryptopp/hmac.h>
#include <cryptopp/misc.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/sha.h>

#include "base/files/file_util.h"
#include "base/logging.h"
#include "base/memory/singleton.h"
#include "common/byte_buffer.h"
#include "platform/special_folders.h"

namespace {

constexpr char kKeyFileName[] = "locales.dat";
constexpr char kDataFolderName[] = "data";
constexpr const char* kEncryptError = "Error encrypting";
constexpr const char* kDecryptError = "Error decrypting";

// The process-wide object while it exists (LoadKey only forwards to it then).
std::atomic<ContentCipher*> g_instance{nullptr};

struct ContentCipherTraits : base::DefaultSingletonTraits<ContentCipher> {
  static ContentCipher* New() {
    ContentCipher* cipher = ContentCipher::Create().release();
    g_instance.store(cipher, std::memory_order_release);
    return cipher;
  }
  static void Delete(ContentCipher* cipher) {
    g_instance.store(nullptr, std::memory_order_release);
    delete cipher;
  }
};

// Reads exactly |length| bytes at |offset|; false on a short read or error.
bool ReadFully(int fd, uint8_t* out, size_t length, off_t offset) {
  while (length > 0) {
    ssize_t got = pread(fd, out, length, offset);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    out += got;
    length -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

// Copies |length| bytes behind the end of |out|; returns where they went.
uint8_t* AppendRaw(ByteBuffer* out, const uint8_t* bytes, size_t length) {
  const uint64_t start = out->Size();
  if (!out->Append(bytes, length))
    return nullptr;
  return out->Data() + start;
}

uint8_t* AppendRaw(std::string* out, const uint8_t* bytes, size_t length) {
  const size_t start = out->size();
  out->append(reinterpret_cast<const char*>(bytes), length);
  return reinterpret_cast<uint8_t*>(out->data()) + start;
}

constexpr uint8_t kKeyFileTag[4] = {'V', 'K', 'Q', 'K'};
constexpr size_t kKeyFileCheckSize = 12;
static_assert(ContentCipher::kKeyFileSize + sizeof(kKeyFileTag) + kKeyFileCheckSize ==
              ContentCipher::kCheckedKeyFileSize);

// The check of a key file's first kKeyFileSize bytes: what follows them.
void KeyFileCheck(const uint8_t* bytes, uint8_t out[sizeof(kKeyFileTag) + kKeyFileCheckSize]) {
  static constexpr char kLabel[] = "Tolvane key file";
  CryptoPP::SHA256 hash;
  uint8_t digest[CryptoPP::SHA256::DIGESTSIZE];
  hash.Update(reinterpret_cast<const uint8_t*>(kLabel), sizeof(kLabel) - 1);
  hash.Update(bytes, ContentCipher::kKeyFileSize);
  hash.Final(digest);
  std::memcpy(out, kKeyFileTag, sizeof(kKeyFileTag));
  std::memcpy(out + sizeof(kKeyFileTag), digest, kKeyFileCheckSize);
}

// Runs |length| bytes through |cipher|; a library failure is reported as
// |error|.
template <typename Cipher>
void ProcessPiece(Cipher& cipher, const uint8_t* in, uint8_t* out, size_t length,
                  const char* error) {
  if (length == 0)
    return;
  try {
    cipher.ProcessData(out, in, length);
  } catch (const CryptoPP::Exception& e) {
    std::cout << e.what() << std::endl;
    throw std::runtime_error(error);
  }
}

using ContentMac = CryptoPP::HMAC<CryptoPP::SHA256>;
static_assert(ContentMac::DIGESTSIZE == ContentCipher::kCheckSize);

void PutLe64(uint8_t* out, uint64_t value) {
  for (int i = 0; i < 8; ++i)
    out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Runs |step| on |mac|; a library failure is reported as |error|.
template <typename Step>
void OnMac(ContentMac& mac, const char* error, Step step) {
  try {
    step(mac);
  } catch (const CryptoPP::Exception& e) {
    std::cout << e.what() << std::endl;
    throw std::runtime_error(error);
  }
}

// Starts |mac| over a content: its owner (length first) and its IV.
void StartCheck(ContentMac& mac, std::string_view owner, const uint8_t* iv, const char* error) {
  uint8_t size[8];
  PutLe64(size, owner.size());
  OnMac(mac, error, [&](ContentMac& m) {
    m.Restart();
    m.Update(size, sizeof(size));
    m.Update(reinterpret_cast<const uint8_t*>(owner.data()), owner.size());
    m.Update(iv, ContentCipher::kIvSize);
  });
}

// Ends |mac| over the content's length and place; the check goes to |check|.
void FinishCheck(ContentMac& mac, uint64_t length, uint64_t place, uint8_t* check,
                 const char* error) {
  uint8_t tail[16];
  PutLe64(tail, length);
  PutLe64(tail + 8, place);
  OnMac(mac, error, [&](ContentMac& m) {
    m.Update(tail, sizeof(tail));
    m.Final(check);
  });
}

class CfbEncryptStream : public ContentCipher::EncryptStream {
 public:
  CfbEncryptStream(const uint8_t* key, size_t key_size, const uint8_t* check_key)
      : mac_(check_key, ContentCipher::kCheckSize) {
    // Keyed once; every content resynchronises to its own IV.
    cipher_.SetKeyWithIV(key, key_size, iv_.data(), iv_.size());
  }
  ~CfbEncryptStream() override {
    CryptoPP::SecureWipeArray(iv_.data(), iv_.size());
  }

  void Begin(std::string_view owner) override {
    try {
      random_.GenerateBlock(iv_.data(), iv_.size());
      cipher_.Resynchronize(iv_.data(), static_cast<int>(iv_.size()));
    } catch (const CryptoPP::Exception& e) {
      std::cout << e.what() << std::endl;
      throw std::runtime_error(kEncryptError);
    }
    StartCheck(mac_, owner, iv_.data(), kEncryptError);
  }

  const uint8_t* iv() const override { return iv_.data(); }

  // The check is taken of each piece as it is encrypted, in the same pass.
  void Process(const uint8_t* in, uint8_t* out, size_t length) override {
    if (length == 0)
      return;
    ProcessPiece(cipher_, in, out, length, kEncryptError);
    OnMac(mac_, kEncryptError, [&](ContentMac& m) { m.Update(out, length); });
  }

  void Finish(uint64_t length, uint64_t place, uint8_t check[ContentCipher::kCheckSize]) override {
    FinishCheck(mac_, length, place, check, kEncryptError);
  }

 private:
  // The stream's own: one thread uses a stream at a time.
  CryptoPP::AutoSeededRandomPool random_;
  CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption cipher_;
  ContentMac mac_;
  std::array<uint8_t, ContentCipher::kIvSize> iv_{};
};

class CfbDecryptStream : public ContentCipher::DecryptStream {
 public:
  // |check_key| null: a stream from within a content, which checks nothing.
  CfbDecryptStream(const uint8_t* key, size_t key_size, const uint8_t* iv,
                   const uint8_t* check_key, std::string_view owner)
      : cipher_(key, key_size, iv) {
    if (check_key) {
      mac_ = std::make_unique<ContentMac>(check_key, ContentCipher::kCheckSize);
      StartCheck(*mac_, owner, iv, kDecryptError);
    }
  }

  // The check is taken of the stored bytes, before they are decrypted.
  void Process(const uint8_t* in, uint8_t* out, size_t length) override {
    if (mac_ && length > 0)
      OnMac(*mac_, kDecryptError, [&](ContentMac& m) { m.Update(in, length); });
    ProcessPiece(cipher_, in, out, length, kDecryptError);
  }

  bool Verify(uint64_t length, uint64_t place,
              const uint8_t check[ContentCipher::kCheckSize]) override {
    if (!mac_)
      return false;
    uint8_t computed[ContentCipher::kCheckSize];
    FinishCheck(*mac_, length, place, computed, kDecryptError);
    mac_.reset();
    return CryptoPP::VerifyBufsEqual(computed, check, sizeof(computed));
  }

 private:
  CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption cipher_;
  std::unique_ptr<ContentMac> mac_;
};

}  // namespace

ContentCipher::ContentCipher()
    : randomPool_(std::make_unique<CryptoPP::AutoSeededRandomPool>()) {
  randomPool_->Reseed(false, 32);
}

ContentCipher::~ContentCipher() {
  CryptoPP::SecureWipeArray(key_.data(), key_.size());
  CryptoPP::SecureWipeArray(checkKey_.data(), checkKey_.size());
}

void ContentCipher::UseKey(const uint8_t* bytes) {
  std::memcpy(key_.data(), bytes, kKeySize);
  // Keys of their own for the checks and the identity, never the cipher's
  // key itself.
  static constexpr char kCheckLabel[] = "Tolvane scan cache content check";
  ContentMac derive(key_.data(), key_.size());
  derive.Update(reinterpret_cast<const uint8_t*>(kCheckLabel), sizeof(kCheckLabel) - 1);
  derive.Final(checkKey_.data());
  static constexpr char kIdLabel[] = "Tolvane key identity";
  uint8_t id[ContentMac::DIGESTSIZE];
  derive.Update(reinterpret_cast<const uint8_t*>(kIdLabel), sizeof(kIdLabel) - 1);
  derive.Final(id);
  keyId_ = uint32_t{id[0]} | uint32_t{id[1]} << 8 | uint32_t{id[2]} << 16 |
           uint32_t{id[3]} << 24;
  has_key_ = true;
}

// static
ContentCipher* ContentCipher::Get() {
  return base::Singleton<ContentCipher, ContentCipherTraits>::get();
}

// static
std::unique_ptr<ContentCipher> ContentCipher::Create() {
  return std::unique_ptr<ContentCipher>(new ContentCipher());
}

// static
void ContentCipher::LoadKey(const base::string16& folder) {
  if (ContentCipher* cipher = g_instance.load(std::memory_order_acquire))
    cipher->LoadOrCreateKeyFile(folder);
}

// static
base::FilePath ContentCipher::KeyFilePath(const base::FilePath& folder) {
  return folder.Append(std::string_view(kDataFolderName))
      .Append(std::string_view(kKeyFileName));
}

void ContentCipher::LoadOrCreateKeyFile(const base::string16& folder) {
  if (folder.empty())
    return;
  LoadOrCreateKeyFile(base::FilePath::FromUTF16(folder));
}

void ContentCipher::LoadOrCreateKeyFile(const base::FilePath& folder) {
  if (folder.empty())
    return;
  try {
    const base::FilePath path = KeyFilePath(folder);
    const base::FilePath dir = path.DirName();
    if (mkdir(dir.value().c_str(), 0700) == 0)
      plat::GiveToInvokingUser(dir);
    const KeyFileRead read = ReadKeyFile(path);
    if (read == KeyFileRead::kKey)
      return;
    if (read == KeyFileRead::kUnusable) {
      unusableKeyFile_ = true;
      unusableKeptAs_ = MoveAside(path);
    }
    DrawAndWriteKey(path);
  } catch (const std::exception& e) {
    std::cout << e.what() << std::endl;
    throw std::runtime_error(kDecryptError);
  }
}

ContentCipher::KeyFileRead ContentCipher::ReadKeyFile(const base::FilePath& path) {
  // Never waits on what is not a regular file (a FIFO would hold the open).
  int fd = open(path.value().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT ? KeyFileRead::kMissing : KeyFileRead::kUnusable;
  std::array<uint8_t, kCheckedKeyFileSize> bytes{};
  struct stat st;
  KeyFileRead read = KeyFileRead::kUnusable;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      st.st_size >= static_cast<off_t>(kKeyFileSize)) {
    const size_t have = static_cast<size_t>(
        std::min<off_t>(st.st_size, static_cast<off_t>(bytes.size())));
    if (ReadFully(fd, bytes.data(), have, 0)) {
      // A whole check must hold; a file of an earlier version has none (nor
      // has one cut within it: its key is whole).
      uint8_t check[kCheckedKeyFileSize - kKeyFileSize];
      KeyFileCheck(bytes.data(), check);
      const bool checked = have == bytes.size() &&
                           std::memcmp(bytes.data() + kKeyFileSize, kKeyFileTag,
                                       sizeof(kKeyFileTag)) == 0;
      if (!checked ||
          std::memcmp(bytes.data() + kKeyFileSize, check, sizeof(check)) == 0)
        read = KeyFileRead::kKey;
    }
  }
  close(fd);
  if (read == KeyFileRead::kKey) {
    // The IV field is not used: every content has its own.
    UseKey(bytes.data());
    keySaved_ = true;
    if (st.st_size == static_cast<off_t>(kKeyFileSize))
      AddKeyFileCheck(path, bytes.data());
  }
  CryptoPP::SecureWipeArray(bytes.data(), bytes.size());
  return read;
}

bool ContentCipher::TakeUnusableKeyFile(base::FilePath* keptAs) {
  const bool unusable = unusableKeyFile_;
  if (keptAs)
    *keptAs = unusable ? unusableKeptAs_ : base::FilePath();
  unusableKeyFile_ = false;
  unusableKeptAs_ = base::FilePath();
  return unusable;
}

base::FilePath ContentCipher::MoveAside(const base::FilePath& path) {
  for (int i = 0; i < 100; ++i) {
    std::string target = path.value() + ".bad";
    if (i > 0)
      target += std::to_string(i);
    if (base::MoveNoReplace(path, base::FilePath(target))) {
      LOG(WARNING) << "Unusable key file moved to " << target;
      return base::FilePath(target);
    }
    if (errno != EEXIST)
      break;
  }
  LOG(ERROR) << "Unusable key file could not be moved aside: " << path.value();
  return base::FilePath();
}

void ContentCipher::DrawAndWriteKey(const base::FilePath& path) {
  // The file keeps its IV field, drawn as ever, though nothing uses it.
  std::array<uint8_t, kCheckedKeyFileSize> bytes{};
  randomPool_->GenerateBlock(bytes.data(), kKeyFileSize);
  KeyFileCheck(bytes.data(), bytes.data() + kKeyFileSize);
  UseKey(bytes.data());
  keySaved_ = false;

  // Never replaces a file: an old key that could not be moved aside stays.
  int fd = open(path.value().c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    CryptoPP::SecureWipeArray(bytes.data(), bytes.size());
    LOG(ERROR) << "Key file not written: " << path.value();
    return;
  }
  bool ok = base::WriteFileDescriptor(fd, bytes.data(), bytes.size());
  CryptoPP::SecureWipeArray(bytes.data(), bytes.size());
  if (close(fd) != 0)
    ok = false;
  if (!ok) {
    LOG(ERROR) << "Key file not written: " << path.value();
    unlink(path.value().c_str());
    return;
  }
  keySaved_ = true;
  plat::GiveToInvokingUser(path);
}

// static
void ContentCipher::AddKeyFileCheck(const base::FilePath& path, const uint8_t* bytes) {
  // Appended only: the key and the IV field stay as they are, and a check
  // written in part reads as none.
  int fd = open(path.value().c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return;
  struct stat st;
  uint8_t check[kCheckedKeyFileSize - kKeyFileSize];
  KeyFileCheck(bytes, check);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size != static_cast<off_t>(kKeyFileSize) ||
      !base::WriteFileDescriptor(fd, check, sizeof(check)))
    LOG(WARNING) << "Key file check not added: " << path.value();
  close(fd);
}

namespace {

// Appends |length| bytes run through a freshly keyed CFB cipher to |out|. The
// cipher is set up before anything is appended, so a failure leaves |out| as
// it was.
template <typename Mode, typename Buffer>
int RunCfb(const uint8_t* key, size_t key_size, const uint8_t* iv,
           const char* error, const uint8_t* bytes, size_t length,
           Buffer* out) {
  try {
    Mode cipher(key, key_size, iv);
    uint8_t* data = AppendRaw(out, bytes, length);
    if (!data)
      return -1;
    cipher.ProcessData(data, data, length);
  } catch (const CryptoPP::Exception& e) {
    std::cout << e.what() << std::endl;
    throw std::runtime_error(error);
  }
  return 0;
}

}  // namespace

int ContentCipher::Encrypt(const uint8_t* iv, const uint8_t* bytes, size_t length,
                           ByteBuffer* out) const {
  if (!iv || !bytes || length == 0 || !out)
    return -1;
  if (!has_key_)
    return 0;
  return RunCfb<CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption>(
      key_.data(), key_.size(), iv, kEncryptError, bytes, length, out);
}

int ContentCipher::Decrypt(const uint8_t* iv, const uint8_t* bytes, size_t length,
                           ByteBuffer* out) const {
  if (!iv || !bytes || length == 0 || !out || !has_key_)
    return -1;
  return RunCfb<CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption>(
      key_.data(), key_.size(), iv, kDecryptError, bytes, length, out);
}

int ContentCipher::Encrypt(const uint8_t* iv, const uint8_t* bytes, size_t length,
                           std::string* out) const {
  if (!iv || !bytes || length == 0 || !out)
    return -1;
  if (!has_key_)
    return 0;
  return RunCfb<CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption>(
      key_.data(), key_.size(), iv, kEncryptError, bytes, length, out);
}

int ContentCipher::Decrypt(const uint8_t* iv, const uint8_t* bytes, size_t length,
                           std::string* out) const {
  if (!iv || !bytes || length == 0 || !out || !has_key_)
    return -1;
  return RunCfb<CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption>(
      key_.data(), key_.size(), iv, kDecryptError, bytes, length, out);
}

std::unique_ptr<ContentCipher::EncryptStream> ContentCipher::NewEncryptStream()
    const {
  if (!has_key_)
    return nullptr;
  return std::make_unique<CfbEncryptStream>(key_.data(), key_.size(), checkKey_.data());
}

std::unique_ptr<ContentCipher::DecryptStream> ContentCipher::NewDecryptStream(
    const uint8_t* iv, std::string_view owner) const {
  if (!has_key_ || !iv)
    return nullptr;
  return std::make_unique<CfbDecryptStream>(key_.data(), key_.size(), iv, checkKey_.data(),
                                            owner);
}

std::unique_ptr<ContentCipher::DecryptStream> ContentCipher::NewDecryptStreamWithin(
    const uint8_t* feedback) const {
  if (!has_key_ || !feedback)
    return nullptr;
  // With a full block of feedback, the block before a position is the IV
  // from which the rest of the content decrypts.
  static_assert(kBlockSize == kIvSize);
  return std::make_unique<CfbDecryptStream>(key_.data(), key_.size(), feedback, nullptr,
                                            std::string_view());
}
