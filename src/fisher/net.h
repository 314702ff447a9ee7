// The net: thrown with Q, it sinks to 500, catching every fish it comes near,
// rises, and scores its haul when it is back at 100.
#pragma once

#include "platform/platform.h"

#include <cstdint>

enum NetState : std::int32_t {
  NetIdle = 0,
  NetSinking = 1,
  NetRising = 2,
};

struct Net {
  std::int32_t state;
  std::int32_t x;
  std::int32_t y;
  std::int32_t speed;
  std::int32_t reach;
  platform::Handle sprite;
  std::int32_t haul;
};

extern Net net;

void throwNet();
void catchFish();
void moveNet();
void drawNet();

// Round-start values; part of resetFisher.
void resetNet();
// All zeros, as at program start.
void resetNetState();

// haul^4 x 100, exact in 64 bits.
std::int64_t haulPoints(std::int32_t haul);
// Adds points to the score, stopping at the largest value it can hold.
void addToScore(std::int64_t points);
