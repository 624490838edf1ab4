#ifndef PLATFORM_STORAGE_ERROR_TEXT_H_
#define PLATFORM_STORAGE_ERROR_TEXT_H_

#include <cstdint>
#include <string>

namespace plat {

// The system's English text for an error code of GetLastError (the C
// locale's text of the matching errno value); empty for a code without one.
std::string ErrorMessageText(uint32_t error);

}  // namespace plat

#endif  // PLATFORM_STORAGE_ERROR_TEXT_H_
