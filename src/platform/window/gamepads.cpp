#include "platform/window/gamepads.h"

#include <algorithm>

namespace platform::detail {

namespace {

constexpr std::uint8_t kEscape = 1, kQ = 16, kW = 17, kZ = 44, kUp = 200,
                       kLeft = 203, kRight = 205, kDown = 208;

using Kind = PadRow::Kind;

constexpr PadRow kRows[] = {
    {Kind::Button, SDL_CONTROLLER_BUTTON_DPAD_UP, {kUp, 0}},
    {Kind::Button, SDL_CONTROLLER_BUTTON_DPAD_DOWN, {kDown, 0}},
    {Kind::Button, SDL_CONTROLLER_BUTTON_DPAD_LEFT, {kLeft, 0}},
    {Kind::Button, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {kRight, 0}},
    {Kind::AxisBelow, SDL_CONTROLLER_AXIS_LEFTY, {kUp, 0}},
    {Kind::AxisAbove, SDL_CONTROLLER_AXIS_LEFTY, {kDown, 0}},
    {Kind::AxisBelow, SDL_CONTROLLER_AXIS_LEFTX, {kLeft, 0}},
    {Kind::AxisAbove, SDL_CONTROLLER_AXIS_LEFTX, {kRight, 0}},
    // A confirms in the menus (Z) and drops food in play (W).
    {Kind::Button, SDL_CONTROLLER_BUTTON_A, {kZ, kW}},
    {Kind::Button, SDL_CONTROLLER_BUTTON_B, {kQ, 0}},
    {Kind::Button, SDL_CONTROLLER_BUTTON_START, {kZ, 0}},
    {Kind::Button, SDL_CONTROLLER_BUTTON_BACK, {kEscape, 0}},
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

} // namespace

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
  for (const Pad &pad : pads_)
    for (const PadRow &row : kRows)
      if (holds(pad.controller.get(), row))
        for (const std::uint8_t key : row.keys)
          if (key != 0)
            keys[key] = 1;
  return keys;
}

} // namespace platform::detail
