#ifndef CRASHREPORT_SIGNAL_SAFE_TEXT_H_
#define CRASHREPORT_SIGNAL_SAFE_TEXT_H_

#include <stddef.h>
#include <stdint.h>

namespace crashreport {

// Builds a NUL-terminated text in a fixed buffer without allocating or
// calling anything that is unsafe inside a signal handler. Text past the
// buffer is cut.
class SignalSafeText {
 public:
  SignalSafeText(char* buffer, size_t size);

  SignalSafeText& Append(const char* text);
  SignalSafeText& AppendDecimal(uint64_t value, int min_digits = 1);
  SignalSafeText& AppendSignedDecimal(int64_t value);
  SignalSafeText& AppendHex(uint64_t value);  // "0x..." lower case

  const char* c_str() const { return buffer_; }
  size_t length() const { return length_; }
  // Shortens the text to |length| characters (no effect when longer).
  void Truncate(size_t length);

 private:
  void Put(char c);

  char* buffer_;
  size_t size_;
  size_t length_ = 0;
};

// UTC date and time of |seconds| since 1970 (no time zone data needed).
struct CivilTime {
  int64_t year;
  int month, day, hour, minute, second;
};
CivilTime CivilTimeFromUnix(int64_t seconds);

// "SIGSEGV" ..., or null for another signal.
const char* SignalName(int signal_number);

}  // namespace crashreport

#endif  // CRASHREPORT_SIGNAL_SAFE_TEXT_H_
