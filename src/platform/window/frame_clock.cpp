#include "platform/window/frame_clock.h"

#include "platform/api/platform.h"

#include <thread>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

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
  if (now - deadline > kStall) {
    origin_ = now;
    frames_ = 0;
    return;
  }
#if defined(__EMSCRIPTEN__)
  // In a browser the wait is the game's turn to hand the page back: the
  // canvas is shown and the keys come in only while it is away (Asyncify
  // unwinds the loop and resumes it from a timer).
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - Clock::now())
                        .count();
  emscripten_sleep(left > 0 ? static_cast<unsigned>(left) : 0);
#else
  std::this_thread::sleep_until(deadline);
#endif
}

} // namespace platform::detail
