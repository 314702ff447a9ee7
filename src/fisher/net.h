// The net: thrown with Q, it sinks to 500, catching every fish it comes near,
// rises, and scores its haul when it is back at 100.
#pragma once

#include <cstdint>

void throwNet();
void catchFish();
void moveNet();
void drawNet();

// Round-start values; part of resetFisher.
void resetNet();
// haul^4 x 100, exact in 64 bits.
std::int64_t haulPoints(std::int32_t haul);
// Adds points to the score, stopping at the largest value it can hold.
void addToScore(std::int64_t points);
