/*
 * Turns the platform's keyboard state into a tick count per key, from which presses and holds are
 * told. A second read within one tick would count a new press on to 2 and hide it.
 */
#include "core/input.h"

#include "core/game_state.h"
#include "platform/api/platform.h"

void readTickInput() {
  TickInput &input = game.input;
  platform::readKeyboard(input.keySnapshot);
  for (int k = 0; k < platform::kKeyCount; ++k) {
    // A key held for two years would overflow; stop counting there instead.
    const std::int32_t held = input.keyHoldCounters[k];
    // A key down for two ticks and then up counts 1, 2, 0.
    input.keyHoldCounters[k] =
        input.keySnapshot[k] == 0 ? 0 : (held < INT32_MAX ? held + 1 : held);
  }
}

bool pressedThisTick(platform::Key key) {
  return game.input.keyHoldCounters[key] == 1;
}

bool heldThisTick(platform::Key key) {
  return game.input.keyHoldCounters[key] >= 1;
}

bool isKeyDown(platform::Key key) { return platform::isKeyDown(key) != 0; }
