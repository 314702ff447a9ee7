/*
 * Runs the fisher through game.player: movePlayer shifts x, animatePlayer picks the tile and the
 * facing, and drawPlayer shows them at that position. resetFisher starts the net and the food
 * afresh as well.
 */
#include "fisher/player.h"

#include "core/arena.h"
#include "core/assets.h"
#include "core/game_state.h"
#include "fisher/food.h"
#include "fisher/net.h"
#include "platform/api/platform.h"

void resetFisher() {
  // frame and mirrored carry over: a round starts facing the way the last
  // one ended.
  game.player.x = kFisherStartX;
  game.player.y = kFisherY;
  game.player.speed = 5;
  game.player.walkCounter = 0;
  game.player.sprite = assets.playerTiles[0];
  game.score = 0;
  resetNet();
  resetFood();
}

void movePlayer() {
  // The limit is tested before the step, so x can end up to one step past it.
  if (isKeyDown(KeyRight) && game.player.x <= kFisherStepsRightUpTo)
    game.player.x += game.player.speed;
  if (isKeyDown(KeyLeft) && game.player.x >= kFisherStepsLeftFrom)
    game.player.x -= game.player.speed;
}

void animatePlayer() {
  const bool right = heldThisTick(KeyRight);
  const bool left = heldThisTick(KeyLeft);
  if (pressedThisTick(KeyRight) && pressedThisTick(KeyLeft))
    game.player.frame = 4; // the next walking advance shows the step, tile 5

  if (right) {
    game.player.walkCounter += 1;
    game.player.mirrored = 1;
  } else if (left) {
    game.player.walkCounter += 1;
    game.player.mirrored = 0;
  }

  if (right || left) {
    if (game.player.walkCounter % 2 == 0) {
      game.player.frame += 1;
      // Walking loops tiles 6 to 11. A walk begun at standing tile 1 shows 2 and 3 first, then
      // skips from 4 to 6.
      if (game.player.frame == 4 || game.player.frame == 12)
        game.player.frame = 6;
      game.player.sprite = assets.playerTiles[game.player.frame];
    }
  } else {
    game.player.walkCounter += 1;
    if (game.player.walkCounter % 4 == 0) {
      game.player.frame += 1;
      // Standing loops tiles 0 to 3; any walking tile left over is past that range and drops to 0.
      if (game.player.frame >= 4)
        game.player.frame = 0;
      game.player.sprite = assets.playerTiles[game.player.frame];
    }
  }
}

void drawPlayer() {
  platform::drawPictureCentred(game.player.x, game.player.y, 1.0, 0.0,
                               game.player.sprite, 1, game.player.mirrored);
}

void drawScore() {
  platform::drawFormattedText(5, 5, platform::colourFromRgb(155, 155, 155),
                              "SCORE = %d", game.score);
}
