// The per-tick input record and the only ways game code reads the keyboard.
//
// Once per tick the frame loop reads the keyboard into the record: the
// snapshot of all the keys (kKeyCount), and from it the hold counters.
// Everything else asks one of three questions:
//   pressedThisTick: the key went down on this tick (its counter is exactly
//                    1), so an action fires once per press;
//   heldThisTick:    the key was down at this tick's read (counter 1 or more);
//   isKeyDown:       the direct query, asked of the platform at the call
//                    rather than of the counters: the net's Q, walking, and
//                    the frame loop's G and Escape read keys this way. Every
//                    backend answers it from the tick's read (no key down
//                    once the library has ended), so a recording of the
//                    reads replays it too.
#pragma once

#include "platform/api/key_codes.h"

#include <cstdint>

using enum platform::Key;

struct TickInput {
  // 1 when the key was down at this tick's read, 0 when it was up; used only
  // to update the counters.
  std::uint8_t keySnapshot[platform::kKeyCount];
  // Consecutive ticks each key has been down, 0 while it is up.
  std::int32_t keyHoldCounters[platform::kKeyCount];
};

// The tick's keyboard read: fills the snapshot and counts the counters on.
void readTickInput();

bool pressedThisTick(platform::Key key);
bool heldThisTick(platform::Key key);
bool isKeyDown(platform::Key key);
