// The window's presentation clock: kPresentsPerSecond presentations a second.
// Presentations follow an absolute clock, deadline n at origin + n/60 s, so
// small lateness never adds up. After a real stall (a dragged window, a
// debugger) the clock starts afresh instead of racing to catch up.
#pragma once

#include <chrono>

namespace platform::detail {

class FrameClock {
public:
  // Sleeps until the next presentation is due; the first call only starts
  // the clock.
  void waitForNextFrame();

private:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kStall = std::chrono::milliseconds(100);
  bool started_ = false;
  Clock::time_point origin_{};
  long long frames_ = 0;
};

} // namespace platform::detail
