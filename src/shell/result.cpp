#include "shell/result.h"

#include "fisher/player.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/frame_loop.h"
#include "shell/hiscore_file.h"

namespace {

constexpr const char *kNewBest = "ハイスコアこーしんっ！！";
constexpr const char *kNoNewBest = "ハイスコアならず。がんばれ！";

// What the last round end found, and what the current visit shows.
std::uint8_t roundEndFoundNewBest = 0;
std::uint8_t verdictNewBest = 0;

} // namespace

void endRound() {
  roundEndFoundNewBest = score > hiScore ? 1 : 0;
  if (roundEndFoundNewBest == 1) {
    hiScore = score;
    // A failed save keeps the new best in memory for this run.
    (void)saveHiScore(hiScore);
  }
  platform::stopSound(assets.playMusic);
  Scene = SceneResult;
}

void resultScreen() {
  if (previousScene != SceneResult) {
    // A new visit: after a round end the verdict is that round's; from the
    // title's Highscore entry no round end ran, so compare now.
    verdictNewBest = previousScene == SceneRoundEnd ? roundEndFoundNewBest
                                                    : (score > hiScore ? 1 : 0);
  }
  platform::playSound(assets.applauseSound, platform::PlayBackground, 1);
  platform::drawPicture(0, 0, assets.gameoverImage, 1);
  if (KeyHoldCounters[KeyZ] == 1)
    Scene = SceneTitle;
  platform::drawFormattedText(200, 200, platform::colourFromRgb(255, 255, 255),
                              "あなたのスコア　%d", score);
  platform::drawFormattedText(200, 250, platform::colourFromRgb(255, 255, 255),
                              "ハイスコア　%d", hiScore);
  platform::drawFormattedText(200, 450, platform::colourFromRgb(255, 255, 255),
                              "%s",
                              verdictNewBest == 1 ? kNewBest : kNoNewBest);
}

void resetResultState() {
  hiScore = 0;
  roundEndFoundNewBest = 0;
  verdictNewBest = 0;
}
