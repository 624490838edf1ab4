#ifndef UIBASE_TEST_UI_TEST_ENV_H_
#define UIBASE_TEST_UI_TEST_ENV_H_

#include <memory>
#include <string>

#include "base/message_loop/message_loop.h"
#include "base/test/simple_test_tick_clock.h"
#include "uibase/headless_host.h"

namespace uibase {
namespace test {

// A headless window system for one test: a UI message loop on the test
// clock, the headless host, and the skin read from a folder. Destroys every
// window when it goes.
class UiTestEnvironment {
 public:
  explicit UiTestEnvironment(const std::string& skin_folder, double dpi = 96.0);
  ~UiTestEnvironment();
  UiTestEnvironment(const UiTestEnvironment&) = delete;
  UiTestEnvironment& operator=(const UiTestEnvironment&) = delete;

  base::MessageLoopForUI& loop() { return loop_; }
  base::SimpleTestTickClock& clock() { return clock_; }
  HeadlessHost* host() { return host_; }
  // Runs what is ready (messages, tasks, due timers, paints).
  void RunUntilIdle();
  // Moves the test clock on in steps of at most |step_ms|, running what
  // becomes due at each step.
  void Advance(int ms, int step_ms = 10);

 private:
  base::SimpleTestTickClock clock_;
  base::MessageLoopForUI loop_;
  HeadlessHost* host_;
};

}  // namespace test
}  // namespace uibase

#endif  // UIBASE_TEST_UI_TEST_ENV_H_
