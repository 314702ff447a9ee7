// The touch controls' buttons by name, for the table of actions
// (key_bindings.cpp), which says the button of each, and for the controls
// themselves (touch_controls.h), which draw them and read fingers on them.
#pragma once

namespace platform::detail {

enum class TouchButton { Left, Right, Food, Net, Back, Options };
inline constexpr int kTouchButtons = 6;

// Back and the gear: small, in the top corners, and the two that still work
// while the options screen shows.
inline constexpr bool inCorner(int button) {
  return button == static_cast<int>(TouchButton::Back) ||
         button == static_cast<int>(TouchButton::Options);
}

} // namespace platform::detail
