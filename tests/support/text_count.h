#ifndef TESTS_SUPPORT_TEXT_COUNT_H_
#define TESTS_SUPPORT_TEXT_COUNT_H_

#include <cstddef>
#include <string>

namespace test_support {

// How often |piece| stands in |text| (overlapping ones counted).
inline size_t CountOf(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

}  // namespace test_support

#endif  // TESTS_SUPPORT_TEXT_COUNT_H_
