// The school: every fish lives in one slot of a fixed pool.
#pragma once

#include "core/game_state.h"

#include <cstdint>

void clearFishPool();
// Into the lowest free slot; silently nothing when the pool is full.
void spawnEgg(std::int32_t x, std::int32_t y);
void growFish();
void layEggs();
void animateFish(std::int32_t period);
void sharksEat();
void drawFish();
