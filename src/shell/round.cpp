#include "shell/round.h"

#include "core/assets.h"
#include "core/game_state.h"
#include "fisher/player.h"
#include "platform/api/platform.h"
#include "sea/fish.h"
#include "shell/hiscore_file.h"

void startRound() {
  clearFishPool();
  resetFisher();
  Scene = ScenePlay;
  roundClock = 0;
  readyPending = 1;
  platform::stopSound(assets.titleMusic);
}

void endRound() {
  game.roundEndFoundNewBest = score > hiScore ? 1 : 0;
  if (game.roundEndFoundNewBest == 1) {
    hiScore = score;
    // A failed save keeps the new best in memory for this run.
    (void)saveHiScore(hiScore);
  }
  platform::stopSound(assets.playMusic);
  Scene = SceneResult;
}
