/*
 * Converts between UTF-8 and UTF-16 in a lenient form, which answers failure with an empty string,
 * and a strict form, which reports it.
 */
#include "common/string_encoding.h"

#include "platform/code_page.h"

std::string WideToUtf8(const char16_t* wide) {
  std::string out;
  if (!wide || !*wide)
    return out;
  if (!plat::WideToMultiByte(plat::CP_UTF8, base::StringPiece16(wide), &out))
    out.clear();
  return out;
}

std::string WideToUtf8(const base::string16& wide) {
  return WideToUtf8(wide.c_str());
}

base::string16 Utf8ToWide(const char* utf8) {
  base::string16 out;
  if (!utf8 || !*utf8)
    return out;
  if (!plat::MultiByteToWide(plat::CP_UTF8, std::string_view(utf8), &out))
    out.clear();
  return out;
}

base::string16 Utf8ToWide(const std::string& utf8) {
  return Utf8ToWide(utf8.c_str());
}

bool Utf8ToWideStrict(std::string_view utf8, base::string16* out) {
  // Converting into a local and swapping only on success is what keeps |out| unchanged on failure.
  base::string16 result;
  // The view goes in with its full length, so unlike the lenient forms nothing here cuts it at a
  // NUL.
  if (!out || !plat::MultiByteToWide(plat::CP_UTF8, utf8, &result, true))
    return false;
  out->swap(result);
  return true;
}

bool WideToUtf8Strict(base::StringPiece16 wide, std::string* out) {
  std::string result;
  if (!out || !plat::WideToMultiByte(plat::CP_UTF8, wide, &result, true))
    return false;
  out->swap(result);
  return true;
}
