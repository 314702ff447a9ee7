#include "shell/frame_loop.h"

#include "fisher/food.h"
#include "fisher/net.h"
#include "fisher/player.h"
#include "platform/platform.h"
#include "sea/fish.h"
#include "sea/play_tick.h"
#include "shell/assets.h"
#include "shell/result.h"
#include "shell/title.h"

#include <cstdint>

std::int32_t Scene = SceneTitle;
std::int32_t KeyHoldCounters[256];
std::int32_t previousScene = -1;

namespace {

std::uint8_t keySnapshot[256];

void runScene() {
  const std::int32_t scene = Scene;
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
    Scene = SceneRoundEnd;
    break;
  default:
    // 5 and any other value: nothing runs.
    break;
  }
  previousScene = scene;
}

} // namespace

void startGame() {
  platform::chooseWindowed(1);
  platform::startLibrary(); // a failure shows at the first presentation
  platform::drawToBackBuffer();
  platform::setScreenMode(800, 600, 32, 60);
  assets.readyFont = platform::createFont("メイリオ", 30, -1, 2, -1, -1, 0);
  assets.white = platform::colourFromRgb(255, 255, 255);
  loadImages();
  loadSounds();
  loadHiScore();
}

bool runTick() {
  if (platform::present() != 0)
    return false;
  if (platform::processMessages() != 0)
    return false;
  if (platform::clearBackBuffer() != 0)
    return false;
  platform::readKeyboard(keySnapshot);
  for (int k = 0; k < 256; ++k) {
    // A key held for two years would overflow; stop counting there instead.
    const std::int32_t held = KeyHoldCounters[k];
    KeyHoldCounters[k] =
        keySnapshot[k] == 0 ? 0 : (held < INT32_MAX ? held + 1 : held);
  }
  runScene();
  platform::present();
  if (platform::isKeyDown(KeyG) != 0)
    Scene = ScenePlay;
  if (platform::isKeyDown(KeyEscape) != 0)
    Scene = SceneTitle;
  return true;
}

void endGame() { platform::endLibrary(); }

int runGame() {
  startGame();
  while (runTick()) {
  }
  endGame();
  return 0;
}

void startRound() {
  clearFishPool();
  resetFisher();
  Scene = ScenePlay;
  roundClock = 0;
  readyPending = 1;
  platform::stopSound(assets.titleMusic);
}

void resetGameState() {
  Scene = SceneTitle;
  previousScene = -1;
  for (std::int32_t &c : KeyHoldCounters)
    c = 0;
  for (std::uint8_t &k : keySnapshot)
    k = 0;
  forgetAssets();
  resetTitleState();
  resetResultState();
  resetPlayTickState();
  resetFishPoolState();
  resetPlayerState();
  resetNetState();
  resetFoodState();
}
