#ifndef TESTS_SUPPORT_JSON_OBJECT_H_
#define TESTS_SUPPORT_JSON_OBJECT_H_

#include <map>
#include <string>

namespace test_support {

using JsonObject = std::map<std::string, std::string>;

// Reads one flat JSON object of string and integer values (as scanprobe
// writes them) into |out|, values as text. False when it is not one.
bool ParseJsonLine(const std::string& line, JsonObject* out);

}  // namespace test_support

#endif  // TESTS_SUPPORT_JSON_OBJECT_H_
