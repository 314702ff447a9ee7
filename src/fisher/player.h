// The fisher walking along the top, its animation, and the round's score.
#pragma once

#include "platform/platform.h"

#include <cstdint>

struct Player {
  std::int32_t x;
  std::int32_t y;
  std::int32_t speed;
  platform::Handle sprite;
  std::int32_t frame;
  std::uint8_t mirrored;
  std::int32_t walkCounter;
};

extern Player player;
// Points of the current (or last) round.
extern std::int32_t score;

// Round start of the whole fisher side: player, score, net, food.
void resetFisher();
void movePlayer();
void animatePlayer();
void drawPlayer();
void drawScore();

// Program-start values (frame 1, facing right, everything else 0).
void resetPlayerState();
