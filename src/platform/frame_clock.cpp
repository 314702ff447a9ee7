/*
 * Paces frames against a fixed origin, so one late wake-up does not push back later deadlines.
 */
#include "platform/frame_clock.h"

#include "platform/platform.h"

#include <thread>

namespace platform::detail {

void FrameClock::waitForNextFrame() {
  const auto now = Clock::now();
  if (!started_) {
    started_ = true;
    origin_ = now;
    frames_ = 0;
    return;
  }
  ++frames_;
  const auto deadline =
      origin_ +
      std::chrono::nanoseconds(frames_ * 1'000'000'000LL / kPresentsPerSecond);
  // After a long stall, counting restarts from now instead of rushing through overdue frames.
  if (now - deadline > kStall) {
    origin_ = now;
    frames_ = 0;
    return;
  }
  std::this_thread::sleep_until(deadline);
}

} // namespace platform::detail
