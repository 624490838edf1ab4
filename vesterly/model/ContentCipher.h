#ifndef VESTERLY_MODEL_CONTENTCIPHER_H_
#define VESTERLY_MODEL_CONTENTCIPHER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/files/file_path.h"
#include "base/strings/string16.h"

class ByteBuffer;

namespace CryptoPP {
class AutoSeededRandomPool;
}

// Encrypts found files' contents for the scan cache: AES-256 in CFB mode (one
// block of feedback), with a key kept per user in "data/locales.dat" under the
// user folder. Every content is encrypted from an IV of its own, drawn at
// random and kept beside it by the caller; the ciphertext is exactly as long
// as the plaintext. The key file's IV field is kept (files stay as they were)
// but encrypts nothing: one IV for many contents would give their XOR away.
// Behind it the key file keeps a check of its first 48 bytes ("VKQK" and 12
// bytes of their SHA-256), so that a damaged key is told from a key; a file
// of an earlier version, 48 bytes long, gets it added.
//
// ERRORS: Encrypt, Decrypt, LoadOrCreateKeyFile and EncryptStream::Process
// throw std::runtime_error ("Error encrypting" / "Error decrypting") when the
// crypto library or the standard library fails. Every worker that calls them,
// directly or through the scan cache (AppendEncryptedContent, DecryptBlob,
// RecoverFileInfo::GetData), must catch std::exception and treat it as a
// failed store or read: an exception must never leave a thread.
class ContentCipher {
 public:
  static constexpr size_t kKeySize = 32;
  static constexpr size_t kIvSize = 16;
  static constexpr size_t kKeyFileSize = kKeySize + kIvSize;
  // The key file with its check behind the key and the IV field.
  static constexpr size_t kCheckedKeyFileSize = kKeyFileSize + 16;
  // AES block: the feedback of the CFB mode.
  static constexpr size_t kBlockSize = 16;
  // A content's check: HMAC-SHA-256, keyed by a key derived from the user's
  // key, of the content's owner (its length, 64-bit little-endian, then its
  // bytes), its IV, its ciphertext, its length and its place (both 64-bit
  // little-endian): a content moved, cut, swapped or given to another owner
  // fails it.
  static constexpr size_t kCheckSize = 32;

  // The process-wide object, made by Create on first use and deleted at
  // process exit. The application start keys it with LoadOrCreateKeyFile.
  static ContentCipher* Get();
  // A new object with a fresh random pool and no key.
  static std::unique_ptr<ContentCipher> Create();
  // LoadOrCreateKeyFile on the process-wide object, when it exists.
  static void LoadKey(const base::string16& folder);

  ~ContentCipher();
  ContentCipher(const ContentCipher&) = delete;
  ContentCipher& operator=(const ContentCipher&) = delete;

  // Loads the key from <folder>/data/locales.dat, or draws a new one and
  // writes it there, with an IV field and its check (0600, folder 0700, given
  // to the invoking user) when the file is missing. A file that does not read
  // as a key (shorter than 48 bytes, failing its check, not a regular
  // file) is renamed aside, never overwritten, and the cipher tells so
  // (TakeUnusableKeyFile). Does nothing for an empty folder.
  void LoadOrCreateKeyFile(const base::string16& folder);
  void LoadOrCreateKeyFile(const base::FilePath& folder);

  bool HasKey() const { return has_key_; }
  // Whether the key is the one in the key file (read from it, or written to
  // it whole): contents sealed with a key that is not there cannot be read by
  // a later run.
  bool KeySaved() const { return keySaved_; }
  // A short identity of the key (0 without one), kept with every stored
  // content so that a content sealed with another key is told as such.
  uint32_t KeyId() const { return keyId_; }

  // Whether the last load found a key file that does not read as a key;
  // |keptAs| gets the name it was moved to (empty when it could not be
  // moved: no new key file was written then). Cleared by the call.
  bool TakeUnusableKeyFile(base::FilePath* keptAs);

  // Append the result of the whole of |bytes| from the IV |iv| (kIvSize
  // bytes), exactly |length| bytes, to |out|. -1 for no bytes or IV or a
  // length of 0. Without a key Encrypt returns 0 and appends nothing, Decrypt
  // returns -1.
  int Encrypt(const uint8_t* iv, const uint8_t* bytes, size_t length, ByteBuffer* out) const;
  int Decrypt(const uint8_t* iv, const uint8_t* bytes, size_t length, ByteBuffer* out) const;
  int Encrypt(const uint8_t* iv, const uint8_t* bytes, size_t length, std::string* out) const;
  int Decrypt(const uint8_t* iv, const uint8_t* bytes, size_t length, std::string* out) const;

  // Encrypts contents one after another, each handed over piece by piece;
  // the bytes produced are those of a single Encrypt of the whole content
  // from its IV.
  class EncryptStream {
   public:
    virtual ~EncryptStream() = default;
    // Begins a content of |owner| (what it belongs to, bound by its check)
    // from a fresh random IV, without setting the key up again.
    virtual void Begin(std::string_view owner) = 0;
    // The IV of the content begun last (kIvSize bytes).
    virtual const uint8_t* iv() const = 0;
    // Encrypts |length| bytes from |in| to |out| (they may be the same).
    virtual void Process(const uint8_t* in, uint8_t* out, size_t length) = 0;
    // The check of the content processed since Begin, |length| bytes in all,
    // stored at |place|.
    virtual void Finish(uint64_t length, uint64_t place, uint8_t check[kCheckSize]) = 0;
  };
  // Null without a key.
  std::unique_ptr<EncryptStream> NewEncryptStream() const;

  // Decrypts one content, or the rest of it from a block boundary, piece by
  // piece.
  class DecryptStream {
   public:
    virtual ~DecryptStream() = default;
    // Decrypts |length| bytes from |in| to |out| (they may be the same).
    virtual void Process(const uint8_t* in, uint8_t* out, size_t length) = 0;
    // For a stream from the content's beginning: whether the content
    // processed, |length| bytes in all, stored at |place|, has this check.
    // False for a stream that began within the content.
    virtual bool Verify(uint64_t length, uint64_t place, const uint8_t check[kCheckSize]) = 0;
  };
  // Null without a key. From the content's beginning, with its IV (kIvSize
  // bytes); the stream checks what it decrypts as a content of |owner|.
  std::unique_ptr<DecryptStream> NewDecryptStream(const uint8_t* iv,
                                                  std::string_view owner) const;
  // Null without a key. From within a content: |feedback| is the stored
  // block of kBlockSize bytes just before the first byte to decrypt, which
  // must lie on a block boundary of the content. Checks nothing.
  std::unique_ptr<DecryptStream> NewDecryptStreamWithin(const uint8_t* feedback) const;

  // Key file path under |folder|: <folder>/data/locales.dat.
  static base::FilePath KeyFilePath(const base::FilePath& folder);

 private:
  ContentCipher();

  enum class KeyFileRead { kKey, kMissing, kUnusable };
  KeyFileRead ReadKeyFile(const base::FilePath& path);
  // Takes the first kKeySize bytes of |bytes| as the key.
  void UseKey(const uint8_t* bytes);
  // Empty when it could not be moved.
  base::FilePath MoveAside(const base::FilePath& path);
  void DrawAndWriteKey(const base::FilePath& path);
  // Adds the check to the key file of an earlier version at |path|, whose
  // first kKeyFileSize bytes are |bytes|.
  static void AddKeyFileCheck(const base::FilePath& path, const uint8_t* bytes);

  std::unique_ptr<CryptoPP::AutoSeededRandomPool> randomPool_;
  std::array<uint8_t, kKeySize> key_{};
  std::array<uint8_t, kCheckSize> checkKey_{};
  bool has_key_ = false;
  bool keySaved_ = false;
  uint32_t keyId_ = 0;
  bool unusableKeyFile_ = false;
  base::FilePath unusableKeptAs_;
};

#endif  // VESTERLY_MODEL_CONTENTCIPHER_H_
