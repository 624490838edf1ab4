#ifndef TESTS_SUPPORT_FILE_DIGEST_H_
#define TESTS_SUPPORT_FILE_DIGEST_H_

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/sha.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Small file helpers of the end-to-end tests (header only: the tests that
// use them link Crypto++ through the program's libraries).
namespace test_support {

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The non-empty lines of a text file.
inline std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// SHA-256 in lower-case hex.
inline std::string Sha256(const std::string& bytes) {
  std::string hex;
  CryptoPP::SHA256 hash;
  CryptoPP::StringSource source(
      bytes, true,
      new CryptoPP::HashFilter(hash, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), false)));
  return hex;
}

}  // namespace test_support

#endif  // TESTS_SUPPORT_FILE_DIGEST_H_
