// The school: every fish lives in one slot of a fixed pool.
#pragma once

#include "platform/platform.h"

#include <cstdint>

enum FishKind : std::int32_t {
  Egg = 1,
  YoungFish = 2,
  Tuna = 3,
  Shark = 4,
};

struct Fish {
  std::int32_t x;
  std::int32_t y;
  std::int32_t radius;
  std::int32_t kind;
  platform::Handle sprite;
  std::int32_t alive;
  std::int32_t age;
  std::int32_t frame;
  float vx;
  float vy;
  std::uint8_t mirrored;
  std::uint8_t fed;
};

constexpr int kFishSlots = 300;
extern Fish FishPool[kFishSlots];

void clearFishPool();
// Into the lowest free slot; silently nothing when the pool is full.
void spawnEgg(std::int32_t x, std::int32_t y);
void growFish();
void layEggs();
void animateFish(std::int32_t period);
void sharksEat();
void drawFish();

// Every slot back to all zeros, as at program start.
void resetFishPoolState();
