/*
 * Converts text between two code pages and UTF-16 through iconv. Both directions work alike:
 * choose a charset, open a Converter, run the bytes through it, and hand the result to |out| only
 * after everything has succeeded. Converter::Run owns the loop and the buffer growth, while a
 * callback from each direction decides how much of a bad sequence to skip and what replaces it.
 */
#include "platform/code_page.h"

#include <errno.h>
#include <iconv.h>

#include <vector>

namespace plat {
namespace {

const char* CharsetOf(unsigned int code_page) {
  switch (code_page) {
    case CP_ACP:
      return "CP936";
    case CP_UTF8:
      return "UTF-8";
    default:
      return nullptr;
  }
}

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok())
      iconv_close(cd_);
  }
  // A copy would close the same iconv descriptor twice.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // iconv_open signals failure with -1, not null, and such a value must not reach iconv_close.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts |in| into |out| (appended). On a sequence iconv refuses,
  // |on_bad| is asked how many input bytes to skip and which bytes to
  // append; it returns 0 to make the whole conversion fail.
  template <typename OnBad>
  bool Run(const char* in, size_t in_len, std::vector<char>* out,
           OnBad on_bad) {
    // |used| counts the finished bytes; what lies beyond is spare room. The output pointer is
    // derived from it again on each pass because a resize can move the buffer.
    size_t used = out->size();
    out->resize(used + in_len * 4 + 16);
    char* src = const_cast<char*>(in);
    size_t src_left = in_len;
    while (src_left > 0) {
      char* dst = out->data() + used;
      size_t dst_left = out->size() - used;
      size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
      used = out->size() - dst_left;
      if (r != static_cast<size_t>(-1))
        break;
      // iconv has already moved src past what it converted, so the next pass resumes there with
      // more room.
      if (errno == E2BIG) {
        out->resize(out->size() * 2 + 16);
        continue;
      }
      // EILSEQ marks an invalid sequence and EINVAL one cut off at the end of the input; both
      // leave src at its first byte.
      if (errno != EILSEQ && errno != EINVAL)
        return false;
      std::string_view replacement;
      size_t skip = on_bad(src, src_left, &replacement);
      if (skip == 0 || skip > src_left)
        return false;
      src += skip;
      src_left -= skip;
      // The replacement is stored by index, which does not grow the vector, so the room must exist
      // first.
      if (out->size() - used < replacement.size() + 16)
        out->resize(out->size() * 2 + replacement.size() + 16);
      for (char c : replacement)
        (*out)[used++] = c;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset shift state
    }
    out->resize(used);
    return true;
  }

 private:
  iconv_t cd_;
};

char16_t UnitAt(const char* p) {
  return static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                               (static_cast<unsigned char>(p[1]) << 8));
}

}  // namespace

bool MultiByteToWide(unsigned int code_page, std::string_view in,
                     base::string16* out, bool strict) {
  const char* charset = CharsetOf(code_page);
  if (!charset || !out)
    return false;
  if (in.empty()) {
    out->clear();
    return true;
  }
  // Naming the byte order keeps iconv from adding a byte order mark and fixes the layout that
  // UnitAt reads.
  Converter conv("UTF-16LE", charset);
  if (!conv.ok())
    return false;
  std::vector<char> bytes;
  static constexpr char kReplacement[] = {'\xFD', '\xFF'};  // U+FFFD, LE
  // Lenient UTF-8 input 41 FF 42 gives 'A', U+FFFD and 'B': one byte is skipped and conversion
  // resumes at 42.
  bool ok = conv.Run(in.data(), in.size(), &bytes,
                     [strict](const char*, size_t, std::string_view* rep) {
                       if (strict)
                         return size_t{0};
                       *rep = std::string_view(kReplacement, 2);
                       return size_t{1};
                     });
  if (!ok)
    return false;
  base::string16 result;
  result.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    result.push_back(UnitAt(bytes.data() + i));
  out->swap(result);
  return true;
}

bool WideToMultiByte(unsigned int code_page, base::StringPiece16 in,
                     std::string* out, bool strict) {
  const char* charset = CharsetOf(code_page);
  if (!charset || !out)
    return false;
  if (in.empty()) {
    out->clear();
    return true;
  }
  Converter conv(charset, "UTF-16LE");
  if (!conv.ok())
    return false;
  // Splitting each unit low byte first matches UTF-16LE whatever the host's byte order.
  std::string le;
  le.reserve(in.size() * 2);
  for (char16_t u : in) {
    le.push_back(static_cast<char>(u & 0xFF));
    le.push_back(static_cast<char>(u >> 8));
  }
  const bool to_utf8 = code_page == CP_UTF8;
  std::vector<char> bytes;
  bool ok = conv.Run(
      le.data(), le.size(), &bytes,
      [strict, to_utf8](const char* src, size_t left, std::string_view* rep) {
        if (strict || left < 2)
          return size_t{0};
        *rep = to_utf8 ? std::string_view("\xEF\xBF\xBD", 3)
                       : std::string_view("?", 1);
        // A complete pair that the target cannot hold is one character.
        char16_t u = UnitAt(src);
        // For GBK, the pair D83D DE00 skips four bytes and yields one '?'; skipping two would
        // leave DE00 behind as a second bad unit.
        if (u >= 0xD800 && u <= 0xDBFF && left >= 4) {
          char16_t next = UnitAt(src + 2);
          if (next >= 0xDC00 && next <= 0xDFFF)
            return size_t{4};
        }
        return size_t{2};
      });
  if (!ok)
    return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

base::string16 AnsiToWide(std::string_view ansi) {
  base::string16 out;
  if (!MultiByteToWide(CP_ACP, ansi, &out))
    out.clear();
  return out;
}

std::string WideToAnsi(base::StringPiece16 wide) {
  std::string out;
  if (!WideToMultiByte(CP_ACP, wide, &out))
    out.clear();
  return out;
}

}  // namespace plat
