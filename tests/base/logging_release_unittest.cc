// The release form of the checks: compiled with the checks off.
#undef TOLVANE_DCHECK_ON
#define TOLVANE_DCHECK_ON 0
#include "base/logging.h"

#include <gtest/gtest.h>

namespace {

TEST(LoggingReleaseTest, DcheckDoesNotEvaluateItsCondition) {
  int evaluated = 0;
  auto check = [&] {
    ++evaluated;
    return false;
  };
  DCHECK(check()) << "never built";
  DLOG(ERROR) << (++evaluated);
  EXPECT_EQ(evaluated, 0);
}

}  // namespace
