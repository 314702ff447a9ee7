#include "sea/play_tick.h"

#include "core/arena.h"
#include "core/assets.h"
#include "core/game_state.h"
#include "fisher/food.h"
#include "fisher/net.h"
#include "fisher/player.h"
#include "platform/api/platform.h"
#include "sea/fish.h"
#include "sea/motion.h"

namespace {

void drawReady() {
  platform::drawTextInFont(300, 300, "R E A D Y", assets.white,
                           assets.readyFont);
}

// The first tick of a round holds the picture for 99 extra presentations,
// then lets ten eggs sink onto the floor.
void readyWave() {
  drawReady();
  if (game.roundClock + 1 < 100) {
    for (std::int32_t i = 0; i < 99 - game.roundClock; ++i) {
      platform::present();
      drawReady();
    }
  }
  for (int i = 0; i < 10; ++i) {
    // Drawn even when there is no free slot.
    const int r =
        platform::randomUpTo(game.random, kReadyEggsToX - kReadyEggsFromX);
    spawnEgg(kReadyEggsFromX + r, kSeaFloor);
  }
  game.readyPending = 0;
}

void checkAllGone() {
  int free = 0;
  for (const Fish &f : game.FishPool)
    if (f.alive == 0)
      ++free;
  if (free == kFishSlots)
    game.Scene = SceneAllGone;
}

void checkTimeLimit() {
  // Equality: a round re-entered past the limit (the G key) never times out.
  if (game.roundClock == kRoundTicks) {
    game.Scene = SceneRoundEnd;
    platform::playSound(assets.whistleSound, platform::PlayMode::Background, 1);
  }
  if (game.roundClock < INT32_MAX)
    game.roundClock += 1;
}

} // namespace

void playTick() {
  if (platform::isSoundPlaying(assets.playMusic) != 1)
    platform::playSound(assets.playMusic, platform::PlayMode::Loop, 1);
  platform::drawPicture(0, 0, assets.backImage, 1);
  platform::drawFormattedText(200, 5, platform::colourFromRgb(155, 155, 155),
                              "TIME: %d / %d",
                              game.roundClock / kTicksPerSecond, kRoundSeconds);

  throwNet();
  dropFood();
  catchFish();
  feedFish();

  movePlayer();
  movePellets();
  moveNet();

  animatePlayer();
  drawPlayer();
  drawNet();
  drawPellets();
  drawScore();

  if (game.readyPending == 1)
    readyWave();

  if (pressedThisTick(KeyP))
    spawnEgg(300, 400);
  if (pressedThisTick(KeyO)) {
    // Slot 0, whether anything lives there or not.
    game.FishPool[0].kind += 1;
    game.FishPool[0].fed = 1;
  }

  moveFish();
  growFish();
  layEggs();
  animateFish(12);
  sharksEat();
  drawFish();
  animateFish(6);

  checkAllGone();
  checkTimeLimit();
}
