/*
 * Walks the account database once, skipping root and accounts without a home; "nobody" is only
 * remembered, and the first login account replaces it and ends the search.
 */
#include "tests/support/other_user.h"

#include <pwd.h>

#include <cstring>

namespace test_support {

bool FindOtherUser(uid_t* uid, gid_t* gid) {
  bool found = false;
  setpwent();
  while (passwd* entry = getpwent()) {
    if (entry->pw_uid == 0 || !entry->pw_dir || !*entry->pw_dir)
      continue;
    const bool login = entry->pw_uid >= 1000 && entry->pw_uid < 65534;
    if (login || (!found && strcmp(entry->pw_name, "nobody") == 0)) {
      *uid = entry->pw_uid;
      *gid = entry->pw_gid;
      found = true;
      if (login)
        break;
    }
  }
  endpwent();
  return found;
}

}  // namespace test_support
