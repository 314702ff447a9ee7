// One tick of play: every step of a round in a fixed order, the round clock,
// the READY wave and the two ways a round ends.
#pragma once

#include <cstdint>

constexpr std::int32_t kRoundTicks = 2700;

// Ticks since the round started.
extern std::int32_t roundClock;
// 1 until the READY wave of the round has run.
extern std::uint8_t readyPending;

// The ScenePlay handler.
void playTick();

void resetPlayTickState();
