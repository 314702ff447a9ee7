/*
 * Runs one tick around the handler that game.scene selects; a handler moves the game on by writing
 * game.scene, which takes effect on the next tick.
 */
#include "shell/frame_loop.h"

#include "core/game_state.h"
#include "platform/api/platform.h"
#include "sea/play_tick.h"
#include "shell/result.h"
#include "shell/round.h"
#include "shell/title.h"

#include <cstdint>

namespace {

void runScene() {
  // Copied first because handlers change game.scene: previousScene must record the scene that ran,
  // not the one it chose.
  const std::int32_t scene = game.scene;
  switch (scene) {
  case SceneTitle:
    titleScene();
    break;
  case ScenePlay:
    playTick();
    break;
  case SceneResult:
    resultScreen();
    break;
  case SceneRoundStart:
    startRound();
    break;
  case SceneRoundEnd:
    endRound();
    break;
  case SceneAllGone:
    game.scene = SceneRoundEnd;
    break;
  default:
    // 5 and any other value: nothing runs.
    break;
  }
  game.previousScene = scene;
}

} // namespace

bool runTick() {
  if (platform::present() != 0)
    return false;
  if (platform::processMessages() != 0)
    return false;
  if (platform::clearBackBuffer() != 0)
    return false;
  readTickInput();
  runScene();
  platform::present();
  // Tested after the handler, so a held key overrides the scene it chose; with both held, Escape
  // wins.
  if (isKeyDown(KeyG))
    game.scene = ScenePlay;
  if (isKeyDown(KeyEscape))
    game.scene = SceneTitle;
  return true;
}
