#include "shell/result.h"

#include "core/assets.h"
#include "core/game_state.h"
#include "platform/api/platform.h"

namespace {

constexpr const char *kNewBest = "ハイスコアこーしんっ！！";
constexpr const char *kNoNewBest = "ハイスコアならず。がんばれ！";

} // namespace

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
    game.Scene = SceneTitle;
  platform::drawFormattedText(200, 200, platform::colourFromRgb(255, 255, 255),
                              "あなたのスコア　%d", game.score);
  platform::drawFormattedText(200, 250, platform::colourFromRgb(255, 255, 255),
                              "ハイスコア　%d", game.hiScore);
  platform::drawFormattedText(200, 450, platform::colourFromRgb(255, 255, 255),
                              "%s",
                              game.verdictNewBest == 1 ? kNewBest : kNoNewBest);
}
