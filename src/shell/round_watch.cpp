/*
 * Follows scene and haul after a tick; the peak restarts at SceneRoundStart, before the haul is
 * compared.
 */
#include "shell/round_watch.h"

#include "core/game_state.h"

RoundWatch roundWatch;

void watchTick() {
  if (game.scene == SceneTitle)
    roundWatch.roundPlayed = false;
  if (game.scene == SceneRoundStart) {
    roundWatch.biggestHaul = 0;
    roundWatch.roundPlayed = true;
  }
  if (game.net.haul > roundWatch.biggestHaul)
    roundWatch.biggestHaul = game.net.haul;
}
