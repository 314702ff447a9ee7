#include "shell/result.h"

#include "core/assets.h"
#include "core/game_state.h"
#include "platform/platform.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr const char *kHiScoreFile = "HiScore.dat";
constexpr const char *kHiScoreTemp = "HiScore.dat.new";

constexpr const char *kNewBest = "ハイスコアこーしんっ！！";
constexpr const char *kNoNewBest = "ハイスコアならず。がんばれ！";

bool flushToDisk(std::FILE *file) {
  if (std::fflush(file) != 0)
    return false;
#if defined(_WIN32)
  return _commit(_fileno(file)) == 0;
#else
  return fsync(fileno(file)) == 0;
#endif
}

} // namespace

void loadHiScore() {
  hiScore = 0;
  std::FILE *file = std::fopen(kHiScoreFile, "rb");
  if (file == nullptr)
    return;
  unsigned char bytes[4] = {0, 0, 0, 0};
  // A short file gives the bytes it has as the low-order ones.
  (void)std::fread(bytes, 1, 4, file);
  std::fclose(file);
  const std::uint32_t value =
      std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
      std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
  hiScore = static_cast<std::int32_t>(value);
}

bool saveHiScore(std::int32_t best) {
  // Opening "HiScore.dat" with "wb" would empty it first, and a crash before
  // the write would lose the best score. Write a fresh file, flush it to disk
  // and rename it over the old one instead.
  const std::uint32_t value = static_cast<std::uint32_t>(best);
  const unsigned char bytes[4] = {static_cast<unsigned char>(value),
                                  static_cast<unsigned char>(value >> 8),
                                  static_cast<unsigned char>(value >> 16),
                                  static_cast<unsigned char>(value >> 24)};
  std::FILE *file = std::fopen(kHiScoreTemp, "wb");
  if (file == nullptr)
    return false;
  const bool written = std::fwrite(bytes, 1, 4, file) == 4 && flushToDisk(file);
  const bool closed = std::fclose(file) == 0;
  std::error_code error;
  if (written && closed) {
    std::filesystem::rename(kHiScoreTemp, kHiScoreFile, error);
    if (!error)
      return true;
  }
  std::filesystem::remove(kHiScoreTemp, error);
  return false;
}

void resultScreen() {
  if (previousScene != SceneResult) {
    // A new visit: after a round end the verdict is that round's; from the
    // title's Highscore entry no round end ran, so compare now.
    game.verdictNewBest = previousScene == SceneRoundEnd
                              ? game.roundEndFoundNewBest
                              : (score > hiScore ? 1 : 0);
  }
  platform::playSound(assets.applauseSound, platform::PlayBackground, 1);
  platform::drawPicture(0, 0, assets.gameoverImage, 1);
  if (pressedThisTick(KeyZ))
    Scene = SceneTitle;
  platform::drawFormattedText(200, 200, platform::colourFromRgb(255, 255, 255),
                              "あなたのスコア　%d", score);
  platform::drawFormattedText(200, 250, platform::colourFromRgb(255, 255, 255),
                              "ハイスコア　%d", hiScore);
  platform::drawFormattedText(200, 450, platform::colourFromRgb(255, 255, 255),
                              "%s",
                              game.verdictNewBest == 1 ? kNewBest : kNoNewBest);
}
