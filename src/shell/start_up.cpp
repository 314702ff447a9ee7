/*
 * Starts the library, then fills the shared assets that scenes draw and play from.
 */
#include "shell/start_up.h"

#include "core/arena.h"
#include "core/assets.h"
#include "platform/api/platform.h"
#include "shell/hiscore_file.h"

bool startGame() {
  // Kept for the return value only: the loading below runs even after a failure.
  const bool started = platform::startLibrary() == 0;
  platform::setScreenMode(kScreenWidth, kScreenHeight);
  assets.readyFont = platform::createFont("メイリオ", 30, 2, 0);
  assets.white = platform::colourFromRgb(255, 255, 255);
  loadImages();
  loadSounds();
  loadHiScore();
  return started;
}

void endGame() { platform::endLibrary(); }
