/*
 * Runs a tick of the title: starts the music if it is not playing, draws the menu, then lets the
 * keys move the cursor or confirm an entry, which sets game.scene or ends the library.
 */
#include "shell/title.h"

#include "core/arena.h"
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
  platform::drawPicture(kMenuButtonX, kMenuTopY, assets.startImage, 1);
  platform::drawPicture(kMenuButtonX, kMenuTopY + kMenuSpacing,
                        assets.highscoreImage, 1);
  platform::drawPicture(kMenuButtonX, kMenuTopY + 2 * kMenuSpacing,
                        assets.exitImage, 1);
  // Drawn before the keys are handled: a move shows on the next picture.
  platform::drawPicture(kMenuCursorX,
                        kMenuTopY + kMenuSpacing * game.menuSelection,
                        assets.cursorImage, 1);

  // No wrap at either end. Up and Down in one tick cancel out, except at 0, where only Down counts
  // and gives 1.
  if (pressedThisTick(KeyUp) && game.menuSelection > 0)
    game.menuSelection -= 1;
  if (pressedThisTick(KeyDown) && game.menuSelection < kMenuItems - 1)
    game.menuSelection += 1;
  // Read after the moves, so Down and Z in the same tick confirm the newly selected entry.
  if (!pressedThisTick(KeyZ))
    return;

  platform::playSound(assets.confirmSound, platform::PlayMode::Background, 1);
  switch (game.menuSelection) {
  case 0:
    game.scene = SceneRoundStart;
    break;
  case 1:
    game.scene = SceneResult;
    break;
  default:
    // Ends the library; the frame loop notices at its next presentation.
    platform::endLibrary();
    break;
  }
}
