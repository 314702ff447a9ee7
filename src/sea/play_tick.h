// One tick of play: every step of a round in a fixed order, the round clock,
// the READY wave and the two ways a round ends.
#pragma once

#include <cstdint>

constexpr std::int32_t kRoundTicks = 2700;

// The ScenePlay handler.
void playTick();
