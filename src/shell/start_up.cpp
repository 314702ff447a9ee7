#include "shell/start_up.h"

#include "core/arena.h"
#include "core/assets.h"
#include "platform/api/platform.h"
#include "shell/hiscore_file.h"

bool startGame() {
  platform::chooseWindowed(1);
  const bool started = platform::startLibrary() == 0;
  platform::drawToBackBuffer();
  platform::setScreenMode(kScreenWidth, kScreenHeight, 32,
                          platform::kPresentsPerSecond);
  assets.readyFont = platform::createFont("メイリオ", 30, -1, 2, -1, -1, 0);
  assets.white = platform::colourFromRgb(255, 255, 255);
  loadImages();
  loadSounds();
  loadHiScore();
  return started;
}

void endGame() { platform::endLibrary(); }
