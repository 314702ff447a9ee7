// Food pellets: W drops one below the fisher; the first fish it touches eats
// it and grows a stage.
#pragma once

#include <cstdint>

struct FoodPellet {
  std::int32_t active;
  std::int32_t x;
  std::int32_t y;
  std::int32_t vy;
  std::int32_t radius;
};

constexpr int kFoodSlots = 50;
extern FoodPellet FoodRing[kFoodSlots];
// The slot the next pellet takes, round-robin.
extern std::int32_t nextFood;

void dropFood();
void feedFish();
void movePellets();
void drawPellets();

// Round-start values; part of resetFisher.
void resetFood();
// All zeros, as at program start.
void resetFoodState();
