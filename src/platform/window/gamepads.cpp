#include "platform/window/gamepads.h"

#include "platform/api/key_codes.h"
#include "platform/window/key_bindings.h"

#include <algorithm>

namespace platform::detail {

namespace {

constexpr std::uint8_t kUp = KeyUp, kLeft = KeyLeft, kRight = KeyRight,
                       kDown = KeyDown;

using Kind = PadRow::Kind;

// What no action's buttons press: the menu's Up and Down on the d-pad, and
// the left stick as the arrows. The actions' buttons are in the table of
// actions (key_bindings.cpp).
constexpr PadRow kRows[] = {
    {Kind::Button, SDL_CONTROLLER_BUTTON_DPAD_UP, {kUp, 0}},
    {Kind::Button, SDL_CONTROLLER_BUTTON_DPAD_DOWN, {kDown, 0}},
    {Kind::AxisBelow, SDL_CONTROLLER_AXIS_LEFTY, {kUp, 0}},
    {Kind::AxisAbove, SDL_CONTROLLER_AXIS_LEFTY, {kDown, 0}},
    {Kind::AxisBelow, SDL_CONTROLLER_AXIS_LEFTX, {kLeft, 0}},
    {Kind::AxisAbove, SDL_CONTROLLER_AXIS_LEFTX, {kRight, 0}},
};

static_assert(std::size(kRows) <= 16, "one stickPast flag a row");

bool past(Kind kind, Sint16 value) {
  // -32768..32767: half the travel either way.
  return kind == Kind::AxisBelow ? value <= -kStickPressed
                                 : value >= kStickPressed;
}

bool holds(SDL_GameController *pad, const PadRow &row) {
  if (row.kind == Kind::Button)
    return SDL_GameControllerGetButton(
               pad, static_cast<SDL_GameControllerButton>(row.control)) != 0;
  return past(row.kind,
              SDL_GameControllerGetAxis(
                  pad, static_cast<SDL_GameControllerAxis>(row.control)));
}

void press(const PadRow &row, KeyState &keys) {
  for (const std::uint8_t key : row.keys)
    keys.pressed(key);
}

// Calls `found` with the game key of each action that `button` presses.
template <typename Found> void forActionsOf(int button, Found found) {
  for (std::size_t a = 0; a < kActions; ++a) {
    const ActionRow &row = actionRow(static_cast<Action>(a));
    for (const int pressing : row.padButtons)
      if (pressing == button)
        found(static_cast<std::uint8_t>(row.gameKey));
  }
}

} // namespace

std::array<std::uint8_t, 2> ownKeysOfButton(int button) {
  for (const PadRow &row : kRows)
    if (row.kind == Kind::Button && row.control == button)
      return {row.keys[0], row.keys[1]};
  return {};
}

Gamepads::Gamepads() {
  // Controllers plugged in before the start also announce themselves with
  // an added event; opening them here as well only means the event finds
  // them open.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    open(i);
}

void Gamepads::open(int deviceIndex) {
  if (SDL_IsGameController(deviceIndex) == SDL_FALSE)
    return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || find(id) != nullptr)
    return;
  Pad pad{{SDL_GameControllerOpen(deviceIndex), {}}, id};
  if (pad.controller)
    pads_.push_back(std::move(pad));
}

Gamepads::Pad *Gamepads::find(SDL_JoystickID id) {
  const auto at = std::find_if(pads_.begin(), pads_.end(),
                               [id](const Pad &p) { return p.id == id; });
  return at == pads_.end() ? nullptr : &*at;
}

bool Gamepads::handle(const SDL_Event &event, KeyState &keys) {
  switch (event.type) {
  case SDL_CONTROLLERDEVICEADDED:
    open(event.cdevice.which);
    return true;
  case SDL_CONTROLLERDEVICEREMOVED:
    // What it held is no longer held: held() only asks the open ones.
    std::erase_if(pads_,
                  [&](const Pad &p) { return p.id == event.cdevice.which; });
    return true;
  case SDL_CONTROLLERBUTTONDOWN:
    for (const PadRow &row : kRows)
      if (row.kind == Kind::Button && row.control == event.cbutton.button)
        press(row, keys);
    forActionsOf(event.cbutton.button,
                 [&keys](std::uint8_t key) { keys.pressed(key); });
    return true;
  case SDL_CONTROLLERAXISMOTION: {
    // A press is the stick crossing half its travel; the movements before
    // and after that are no new presses.
    Pad *pad = find(event.caxis.which);
    if (pad == nullptr)
      return true;
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
      const PadRow &row = kRows[i];
      if (row.kind == Kind::Button || row.control != event.caxis.axis)
        continue;
      const bool now = past(row.kind, event.caxis.value);
      if (now && !pad->stickPast[i])
        press(row, keys);
      pad->stickPast[i] = now;
    }
    return true;
  }
  case SDL_CONTROLLERBUTTONUP:
  case SDL_CONTROLLERDEVICEREMAPPED:
    return true;
  default:
    return false;
  }
}

KeyArray Gamepads::held() const {
  KeyArray keys{};
  for (const Pad &pad : pads_) {
    for (const PadRow &row : kRows)
      if (holds(pad.controller.get(), row))
        for (const std::uint8_t key : row.keys)
          if (key != 0)
            keys[key] = 1;
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button)
      if (SDL_GameControllerGetButton(
              pad.controller.get(),
              static_cast<SDL_GameControllerButton>(button)) != 0)
        forActionsOf(button, [&keys](std::uint8_t key) { keys[key] = 1; });
  }
  return keys;
}

} // namespace platform::detail
