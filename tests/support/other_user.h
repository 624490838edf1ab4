#ifndef TESTS_SUPPORT_OTHER_USER_H_
#define TESTS_SUPPORT_OTHER_USER_H_

#include <sys/types.h>

namespace test_support {

// A real user of this machine other than root (a login user when there is
// one, else "nobody"), to play the user who ran the program through sudo or
// pkexec. False when there is none.
bool FindOtherUser(uid_t* uid, gid_t* gid);

}  // namespace test_support

#endif  // TESTS_SUPPORT_OTHER_USER_H_
