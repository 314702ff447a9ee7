#include "shell/round.h"

#include "core/assets.h"
#include "core/game_state.h"
#include "fisher/player.h"
#include "platform/api/platform.h"
#include "sea/fish.h"
#include "shell/hiscore_file.h"

void startRound() {
  // The title draws no number, so the first round of the day's sea draws
  // exactly as before; a retry draws the same eggs again.
  if (game.seaOfTheDay != 0)
    platform::seedRandom(game.random, game.seaOfTheDay);
  clearFishPool();
  resetFisher();
  game.scene = ScenePlay;
  game.roundClock = 0;
  game.readyPending = 1;
  platform::stopSound(assets.titleMusic);
}

void endRound() {
  game.roundEndFoundNewBest = game.score > game.hiScore ? 1 : 0;
  if (game.roundEndFoundNewBest == 1) {
    game.hiScore = game.score;
    // A failed save keeps the new best in memory for this run.
    (void)saveHiScore(game.hiScore);
  }
  platform::stopSound(assets.playMusic);
  game.scene = SceneResult;
}
