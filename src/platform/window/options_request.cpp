#include "platform/window/options_request.h"

namespace platform::window {

namespace {
// Set between frames by the page, taken with the window's next events.
bool gearPressed = false;
} // namespace

void pressGear() { gearPressed = true; }

bool takeGearPress() {
  const bool pressed = gearPressed;
  gearPressed = false;
  return pressed;
}

} // namespace platform::window
