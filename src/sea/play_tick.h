// One tick of play: every step of a round in a fixed order, the round clock,
// the READY wave and the two ways a round ends.
#pragma once

#include "core/timing.h"

#include <cstdint>

// A round lasts 90 seconds: 2700 ticks.
constexpr std::int32_t kRoundSeconds = 90;
constexpr std::int32_t kRoundTicks = kRoundSeconds * kTicksPerSecond;

// The ScenePlay handler.
void playTick();
