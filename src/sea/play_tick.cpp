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

// Where READY shows while the first tick of a round holds the picture.
constexpr std::int32_t kReadyX = 300;
constexpr std::int32_t kReadyY = 300;
// How many presentations the READY wave holds the picture for, over the
// tick's own, and how many eggs it then lays.
constexpr std::int32_t kReadyExtraPresents = 99;
constexpr int kReadyEggs = 10;

// The time line at the top of the sea, in grey.
constexpr std::int32_t kTimeLineX = 200;
constexpr std::int32_t kTimeLineY = 5;
constexpr int kTimeLineGrey = 155;

// Where the debug key P lays its egg.
constexpr std::int32_t kDebugEggX = 300;
constexpr std::int32_t kDebugEggY = 400;

// A fish steps on through its sheet every this many ticks of its age, once
// before the sharks eat and once after: every 12 and every 6, so a fish
// whose age is a multiple of 12 steps twice in a tick.
constexpr std::int32_t kFishFramePeriodBeforeEating = 12;
constexpr std::int32_t kFishFramePeriodAfterEating = 6;

void drawReady() {
  platform::drawTextInFont(kReadyX, kReadyY, "R E A D Y", assets.white,
                           assets.readyFont);
}

// The first tick of a round holds the picture for 99 extra presentations,
// then lets ten eggs sink onto the floor.
void readyWave() {
  drawReady();
  if (game.roundClock + 1 < kReadyExtraPresents + 1) {
    for (std::int32_t i = 0; i < kReadyExtraPresents - game.roundClock; ++i) {
      platform::present();
      drawReady();
    }
  }
  for (int i = 0; i < kReadyEggs; ++i) {
    // Drawn even when there is no free slot.
    const int r =
        platform::randomUpTo(game.random, kReadyEggsToX - kReadyEggsFromX);
    spawnEgg(kReadyEggsFromX + r, kSeaFloor);
  }
  game.readyPending = 0;
}

void checkAllGone() {
  int free = 0;
  for (const Fish &f : game.fishPool)
    if (f.alive == 0)
      ++free;
  if (free == kFishSlots)
    game.scene = SceneAllGone;
}

void checkTimeLimit() {
  // Equality: a round re-entered past the limit (the G key) never times out.
  if (game.roundClock == kRoundTicks) {
    game.scene = SceneRoundEnd;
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
  platform::drawFormattedText(
      kTimeLineX, kTimeLineY,
      platform::colourFromRgb(kTimeLineGrey, kTimeLineGrey, kTimeLineGrey),
      "TIME: %d / %d", game.roundClock / kTicksPerSecond, kRoundSeconds);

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
    spawnEgg(kDebugEggX, kDebugEggY);
  if (pressedThisTick(KeyO)) {
    // Slot 0, whether anything lives there or not.
    game.fishPool[0].kind += 1;
    game.fishPool[0].fed = 1;
  }

  moveFish();
  growFish();
  layEggs();
  animateFish(kFishFramePeriodBeforeEating);
  sharksEat();
  drawFish();
  animateFish(kFishFramePeriodAfterEating);

  checkAllGone();
  checkTimeLimit();
}
