// The gear pressed from outside the window's own events: the page's gear
// button (shell/page_exports.cpp). The window takes the press with its next
// events and does what its own gear does: opens the options screen, or
// closes it when it shows.
#pragma once

namespace platform::window {

void pressGear();

// True once after each pressGear().
bool takeGearPress();

} // namespace platform::window
