/*
 * Sets up and tears down the process-wide window system, skin source and image cache around a
 * test.
 */
#include "uibase/test/ui_test_env.h"

#include "uibase/image_cache.h"
#include "uibase/skin_resources.h"
#include "uibase/window_system.h"

namespace uibase {
namespace test {

UiTestEnvironment::UiTestEnvironment(const std::string& skin_folder, double dpi) {
  loop_.SetTickClock(&clock_);
  auto host = std::make_unique<HeadlessHost>(dpi);
  // Borrowed pointer, taken before ownership moves to the window system.
  host_ = host.get();
  WindowSystem::Install(std::move(host));
  SkinResources::UseFolder(skin_folder);
  ImageCache::Clear();
}

UiTestEnvironment::~UiTestEnvironment() {
  RunUntilIdle();
  WindowSystem::Shutdown();
  // Runs what the shutdown itself queued while the loop still exists.
  RunUntilIdle();
  SkinResources::Reset();
  ImageCache::Clear();
}

void UiTestEnvironment::RunUntilIdle() { loop_.RunUntilIdle(); }

void UiTestEnvironment::Advance(int ms, int step_ms) {
  RunUntilIdle();
  while (ms > 0) {
    // Advance(25, 10) moves by 10, 10 and 5; step_ms must be positive for the loop to end.
    const int step = ms < step_ms ? ms : step_ms;
    clock_.Advance(base::TimeDelta::FromMilliseconds(step));
    ms -= step;
    RunUntilIdle();
  }
}

}  // namespace test
}  // namespace uibase
