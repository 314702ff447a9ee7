/*
 * Counts frames from an origin and has the host wait for each deadline.
 */
#include "platform/window/frame_clock.h"

#include "platform/api/platform.h"
#include "platform/web/window_host.h"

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
  // Multiplied before dividing, so rounding never accumulates: at 60 a second, frame 3 is due at
  // 50 ms.
  const auto deadline =
      origin_ +
      std::chrono::nanoseconds(frames_ * 1'000'000'000LL / kPresentsPerSecond);
  // Up to 100 ms late, the origin stays and later frames catch up.
  if (now - deadline > kStall) {
    origin_ = now;
    frames_ = 0;
    return;
  }
  host::waitUntil(deadline);
}

} // namespace platform::detail
