/*
 * Feeds every block that ReadData hands over into one running SHA-256, and turns the digest into
 * text only after the whole read has succeeded.
 */
#include "tools/scanprobe/content_hash.h"

#include <cryptopp/hex.h>
#include <cryptopp/sha.h>

#include <cstdint>
#include <exception>

#include "model/RecoverFileInfo.h"

std::string ContentHash(const RecoverFileInfo& file) {
  CryptoPP::SHA256 hash;
  try {
    if (!file.ReadData(0, UINT64_MAX, [&hash](const uint8_t* bytes, size_t length) {
          hash.Update(bytes, length);
          return true;
        }))
      return std::string();
  } catch (const std::exception&) {
    return std::string();
  }
  uint8_t digest[CryptoPP::SHA256::DIGESTSIZE];
  hash.Final(digest);
  std::string hex;
  CryptoPP::HexEncoder encoder(nullptr, false);
  // The encoder owns the sink and deletes it; the sink only refers to |hex|.
  encoder.Attach(new CryptoPP::StringSink(hex));
  encoder.Put(digest, sizeof(digest));
  encoder.MessageEnd();
  return hex;
}
