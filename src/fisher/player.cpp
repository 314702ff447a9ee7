#include "fisher/player.h"

#include "core/assets.h"
#include "core/game_state.h"
#include "fisher/food.h"
#include "fisher/net.h"
#include "platform/api/platform.h"

void resetFisher() {
  // frame and mirrored carry over: a round starts facing the way the last
  // one ended.
  player.x = 400;
  player.y = 75;
  player.speed = 5;
  player.walkCounter = 0;
  player.sprite = assets.playerTiles[0];
  score = 0;
  resetNet();
  resetFood();
}

void movePlayer() {
  if (isKeyDownNow(KeyRight) && player.x <= 797)
    player.x += player.speed;
  if (isKeyDownNow(KeyLeft) && player.x >= 3)
    player.x -= player.speed;
}

void animatePlayer() {
  const bool right = heldThisTick(KeyRight);
  const bool left = heldThisTick(KeyLeft);
  if (pressedThisTick(KeyRight) && pressedThisTick(KeyLeft))
    player.frame = 4; // the next walking advance shows the step, tile 5

  if (right) {
    player.walkCounter += 1;
    player.mirrored = 1;
  } else if (left) {
    player.walkCounter += 1;
    player.mirrored = 0;
  }

  if (right || left) {
    if (player.walkCounter % 2 == 0) {
      player.frame += 1;
      if (player.frame == 4 || player.frame == 12)
        player.frame = 6;
      player.sprite = assets.playerTiles[player.frame];
    }
  } else {
    player.walkCounter += 1;
    if (player.walkCounter % 4 == 0) {
      player.frame += 1;
      if (player.frame >= 4)
        player.frame = 0;
      player.sprite = assets.playerTiles[player.frame];
    }
  }
}

void drawPlayer() {
  platform::drawPictureCentred(player.x, player.y, 1.0, 0.0, player.sprite, 1,
                               player.mirrored);
}

void drawScore() {
  platform::drawFormattedText(5, 5, platform::colourFromRgb(155, 155, 155),
                              "SCORE = %d", score);
}
