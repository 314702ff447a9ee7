// The game's clock. Every duration in the game is a number of ticks and every
// speed is pixels per tick; there is no other timer.
#pragma once

#include "platform/api/platform.h"

// A tick presents its picture twice (once after drawing it, once at the start
// of the next tick), so it lasts two presentations.
constexpr int kPresentsPerTick = 2;
constexpr int kTicksPerSecond = platform::kPresentsPerSecond / kPresentsPerTick;
