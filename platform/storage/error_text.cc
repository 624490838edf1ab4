/*
 * Turns a platform error code into a message by mapping it to an errno value and asking the C
 * library for that value's text. A code outside the table, or a failure to create the locale,
 * gives an empty string.
 */
#include "platform/storage/error_text.h"

#include <locale.h>
#include <string.h>

#include <cerrno>

#include "platform/storage/device_io.h"

namespace plat {

namespace {

// The errno value that stands for each error code the platform sets.
bool ErrnoOf(uint32_t error, int* err) {
  static const struct {
    uint32_t error;
    int err;
  } kTable[] = {
      {kErrorSuccess, 0},
      {kErrorInvalidFunction, ENOSYS},
      {kErrorFileNotFound, ENOENT},
      {kErrorAccessDenied, EACCES},
      {kErrorInvalidHandle, EBADF},
      {kErrorWriteProtect, EROFS},
      {kErrorNotReady, ENOMEDIUM},
      {kErrorReadFault, EIO},
      {kErrorNotSupported, EOPNOTSUPP},
      {kErrorInvalidParameter, EINVAL},
      {kErrorInsufficientBuffer, ENOBUFS},
      {kErrorNegativeSeek, EINVAL},
      {kErrorMoreData, EOVERFLOW},
      {kErrorUnrecognizedVolume, EMEDIUMTYPE},
      {kErrorIoDevice, EIO},
  };
  for (const auto& row : kTable) {
    if (row.error == error) {
      *err = row.err;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string ErrorMessageText(uint32_t error) {
  int err = 0;
  if (!ErrnoOf(error, &err)) return std::string();
  // The "C" locale keeps the text independent of the user's language. The message is copied into
  // |text| before freelocale because it need not outlive the locale.
  locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (c == static_cast<locale_t>(0)) return std::string();
  std::string text = strerror_l(err, c);
  freelocale(c);
  return text;
}

}  // namespace plat
