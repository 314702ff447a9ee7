#include "shell/result.h"

#include "core/assets.h"
#include "core/game_state.h"
#include "platform/api/platform.h"
#include "shell/texts.h"

void resultScreen() {
  if (game.previousScene != SceneResult) {
    // A new visit: after a round end the verdict is that round's; from the
    // title's Highscore entry no round end ran, so compare now.
    game.verdictNewBest = game.previousScene == SceneRoundEnd
                              ? game.roundEndFoundNewBest
                              : (game.score > game.hiScore ? 1 : 0);
  }
  platform::playSound(assets.applauseSound, platform::PlayMode::Background, 1);
  platform::drawPicture(0, 0, assets.gameoverImage, 1);
  if (pressedThisTick(KeyZ))
    game.scene = SceneTitle;
  const ResultTexts &texts = resultTexts();
  platform::drawFormattedText(200, 200, platform::colourFromRgb(255, 255, 255),
                              texts.yourScore, game.score);
  platform::drawFormattedText(200, 250, platform::colourFromRgb(255, 255, 255),
                              texts.best, game.hiScore);
  platform::drawFormattedText(
      200, 450, platform::colourFromRgb(255, 255, 255), "%s",
      game.verdictNewBest == 1 ? texts.newBest : texts.noNewBest);
}
