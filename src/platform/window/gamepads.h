// Gamepads through SDL's game-controller layer, read as keys: each control
// holds the DirectInput keys the keyboard player would press for it. The
// buttons of the actions come from the table of actions (key_bindings.h);
// the rest (Up and Down, the stick) from this room's own rows.
//
//   D-pad and left stick   arrow keys
//   A (bottom face)        Z and W
//   B (right face)         Q
//   Start                  Z
//   Back                   Escape
#pragma once

#include "platform/window/key_state.h"

#include <SDL.h>

#include <array>
#include <memory>
#include <vector>

namespace platform::detail {

// One controller input and the keys it holds (up to two; 0 is none).
struct PadRow {
  enum class Kind { Button, AxisBelow, AxisAbove } kind;
  int control; // SDL_GameControllerButton or SDL_GameControllerAxis
  std::uint8_t keys[2];
};

// The game keys this room's own rows give a gamepad's button (the d-pad's
// Up and Down; 0 for none). What the actions' buttons press is the table
// of actions'.
std::array<std::uint8_t, 2> ownKeysOfButton(int button);

// A stick counts as pressed past half its travel.
constexpr Sint16 kStickPressed = 16384;

class Gamepads {
public:
  // Opens every controller already plugged in. The game-controller
  // subsystem must be up.
  Gamepads();
  // Takes the controller events (hot-plug, buttons, sticks) and latches
  // real presses into keys. False for any other event.
  bool handle(const SDL_Event &event, KeyState &keys);
  // The keys the open controllers hold right now.
  KeyArray held() const;

private:
  struct Close {
    void operator()(SDL_GameController *pad) const {
      SDL_GameControllerClose(pad);
    }
  };
  struct Pad {
    std::unique_ptr<SDL_GameController, Close> controller;
    SDL_JoystickID id;
    // Per row of the table: was the stick past half its travel?
    std::array<bool, 16> stickPast{};
  };
  void open(int deviceIndex);
  Pad *find(SDL_JoystickID id);

  std::vector<Pad> pads_;
};

} // namespace platform::detail
