// The school: every fish lives in one slot of a fixed pool, and grows through
// the forms of its kinds.
#pragma once

#include "core/assets.h"
#include "core/game_state.h"

#include <cstdint>

// How a fish's height changes each tick.
enum class Course : std::uint8_t {
  Straight,   // a step of vy
  TunaCurve,  // a swing of three sines of the age
  SharkCurve, // a swing of one sine of the age
};

// The form a fish takes with its kind: spawnEgg and growFish set radius,
// speeds, the first tile of the sheet and (where facesLeft) mirrored 0;
// animateFish walks the sheet; moveFish moves the fish by course and swims.
struct FishForm {
  std::int32_t radius;
  float vx;
  float vy;
  const platform::Handle *sheet; // four tiles; nullptr: none
  bool facesLeft;                // taking the form sets mirrored to 0
  bool swims;   // turns at the walls and with its age, stays in 180..570
  bool settles; // stops sinking at the floor (580)
  Course course;
};

// Indexed by kind. Form 0 is a free slot as clearFishPool leaves it, and the
// way a fish of kind 0 or below would move (none lives).
inline constexpr FishForm kFishForms[] = {
    {5, 0.0f, 0.0f, nullptr, true, false, false, Course::Straight},
    {5, 0.0f, 2.0f, assets.eggTiles, true, false, true, Course::Straight},
    {8, -3.0f, 3.0f, assets.youngFishTiles, false, true, false,
     Course::Straight},
    {11, -6.0f, 6.0f, assets.tunaTiles, true, true, false, Course::TunaCurve},
    {15, -6.0f, 6.0f, assets.sharkTiles, true, true, false, Course::SharkCurve},
};
static_assert(sizeof kFishForms / sizeof kFishForms[0] == kLastKind + 1);

void clearFishPool();
// Into the lowest free slot; silently nothing when the pool is full.
void spawnEgg(std::int32_t x, std::int32_t y);
void growFish();
void layEggs();
void animateFish(std::int32_t period);
void sharksEat();
void drawFish();
