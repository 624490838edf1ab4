#ifndef TESTS_SUPPORT_JSON_OBJECT_H_
#define TESTS_SUPPORT_JSON_OBJECT_H_

#include <map>
#include <string>

namespace test_support {

// A flat JSON object: key -> value (strings unquoted, numbers as written).
using JsonObject = std::map<std::string, std::string>;

// Reads one flat JSON object of string and integer values, as the tools
// print them one per line. False when |line| is not one.
bool ParseJsonLine(const std::string& line, JsonObject* out);

}  // namespace test_support

#endif  // TESTS_SUPPORT_JSON_OBJECT_H_
