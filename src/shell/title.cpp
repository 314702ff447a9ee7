#include "shell/title.h"

#include "core/assets.h"
#include "core/game_state.h"
#include "platform/api/platform.h"

void titleScene() {
  if (platform::isSoundPlaying(assets.titleMusic) != 1)
    platform::playSound(assets.titleMusic, platform::PlayMode::Loop, 1);
  titleMenu();
}

void titleMenu() {
  platform::drawPicture(0, 0, assets.titleImage, 1);
  platform::drawPicture(280, 370, assets.startImage, 1);
  platform::drawPicture(280, 420, assets.highscoreImage, 1);
  platform::drawPicture(280, 470, assets.exitImage, 1);
  // Drawn before the keys are handled: a move shows on the next picture.
  platform::drawPicture(230, 370 + 50 * menuSelection, assets.cursorImage, 1);

  if (pressedThisTick(KeyUp) && menuSelection > 0)
    menuSelection -= 1;
  if (pressedThisTick(KeyDown) && menuSelection < 2)
    menuSelection += 1;
  if (!pressedThisTick(KeyZ))
    return;

  platform::playSound(assets.confirmSound, platform::PlayMode::Background, 1);
  switch (menuSelection) {
  case 0:
    Scene = SceneRoundStart;
    break;
  case 1:
    Scene = SceneResult;
    break;
  default:
    // Ends the library; the frame loop notices at its next presentation.
    platform::endLibrary();
    break;
  }
}
