#include "board/round_check.h"

#include "core/assets.h"
#include "core/game_state.h"
#include "entry/debug_keys.h"
#include "platform/api/key_codes.h"
#include "platform/api/platform.h"
#include "platform/headless/headless.h"
#include "replay/link_reader.h"
#include "shell/daily_sea.h"
#include "shell/frame_loop.h"
#include "shell/hiscore_file.h"
#include "shell/start_up.h"

#include <filesystem>
#include <system_error>

namespace board {

namespace headless = platform::headless;

namespace {

// The catalogue the one start-up filled: each check starts a fresh game
// state with it instead of loading every picture and sound again.
Assets loadedAssets;

} // namespace

std::string refusalBeforePlay(const replay::ScriptHeader &header,
                              const std::vector<replay::Event> &events) {
  if (!header.seed || !dateOfSeed(*header.seed))
    return "the recording is no round of a sea of the day (its seed is no "
           "date's)";
  // A round of the debug keys is said to be one first, as the game says it.
  if (std::string refusal = entry::debugKeyRefusal(events); !refusal.empty())
    return refusal;
  bool closed = false;
  for (const replay::Event &e : events) {
    if (e.action == replay::Action::Close) {
      closed = true;
      if (e.tick > kMostRoundRecordingTicks)
        return "the recording is longer than one round (" +
               std::to_string(e.tick) + " ticks, at most " +
               std::to_string(kMostRoundRecordingTicks) + ")";
      continue;
    }
    if (closed)
      return "the recording has keys after its close";
    if (e.tick > kMostRoundRecordingTicks)
      return "the recording is longer than one round (" +
             std::to_string(e.tick) + " ticks, at most " +
             std::to_string(kMostRoundRecordingTicks) + ")";
  }
  if (!closed)
    return "the recording stops before the round's result screen (it has no "
           "close)";
  return {};
}

bool RoundChecker::start(const std::string &dataDir, std::string &error) {
  const std::lock_guard<std::mutex> hold(turn_);
  dataDir_ = dataDir;
  std::error_code ec;
  // The game finds Image/ and Music/ in its working folder.
  std::filesystem::current_path(dataDir_, ec);
  if (ec) {
    error = "cannot use the game's folder " + dataDir_ + ": " + ec.message();
    return false;
  }
  if (!startGameOnce()) {
    error = "the game does not start in " + dataDir_ +
            " (are Image/ and Music/ there?)";
    return false;
  }
  return true;
}

bool RoundChecker::startGameOnce() {
  headless::resetForTest();
  resetGameState();
  // A board never keeps a best of its own.
  setHiScoreSource(HiScoreSource{0, false, "seahaul-board"});
  headless::setRecording(false);
  headless::setRendering(false);
  started_ = startGame() && headless::isLoadedPicture(assets.titleImage);
  loadedAssets = assets;
  return started_;
}

RoundResult RoundChecker::play(const replay::ScriptHeader &header,
                               const std::vector<replay::Event> &events) {
  const std::lock_guard<std::mutex> hold(turn_);
  RoundResult result;
  result.seed = header.seed.value_or(0);
  if (!started_ && !startGameOnce()) {
    result.reason = "the board cannot play rounds just now";
    return result;
  }
  // A fresh game, as a player's page or `seahaul --daily` starts it.
  for (int k = 0; k < platform::kKeyCount; ++k)
    headless::setKey(k, false);
  resetGameState();
  assets = loadedAssets;
  platform::seedRandom(game.random, result.seed);
  game.seaOfTheDay = result.seed;
  game.hiScore = header.best.value_or(0);

  int roundStarts = 0;
  bool roundEnded = false;
  bool leftResult = false;
  std::size_t next = 0;
  std::uint32_t closeTick = 0;
  for (const replay::Event &e : events)
    if (e.action == replay::Action::Close)
      closeTick = e.tick;
  for (std::uint32_t tick = 1; tick < closeTick; ++tick) {
    for (; next < events.size() && events[next].tick == tick; ++next)
      headless::setKey(events[next].scanCode,
                       events[next].action == replay::Action::Down);
    headless::resetPresentCount();
    if (!runTick()) {
      // Exit on the title ends the game's library; the next check starts
      // it again.
      endGame();
      started_ = false;
      result.reason = "the recording leaves the game before its close";
      return result;
    }
    if (game.previousScene == SceneRoundStart)
      ++roundStarts;
    if (roundStarts > 0 && !roundEnded && game.net.haul > result.biggestHaul)
      result.biggestHaul = game.net.haul;
    if (game.previousScene == SceneRoundEnd) {
      roundEnded = true;
      result.score = game.score;
    }
    if (roundEnded && game.scene != SceneResult)
      leftResult = true;
  }
  if (roundStarts == 0)
    result.reason = "the recording starts no round";
  else if (roundStarts > 1)
    result.reason = "the recording holds more than one round";
  else if (!roundEnded)
    result.reason = "the recording stops before the round's result screen";
  else if (leftResult)
    result.reason = "the recording goes on past the round's result screen";
  else
    result.accepted = true;
  return result;
}

RoundResult checkLink(RoundChecker &checker, std::string_view link,
                      replay::ScriptHeader &header,
                      std::vector<replay::Event> &events) {
  RoundResult result;
  std::string error;
  if (!replay::readShareLink(link, header, events, error)) {
    result.reason = error;
    return result;
  }
  result.seed = header.seed.value_or(0);
  result.reason = refusalBeforePlay(header, events);
  if (!result.reason.empty())
    return result;
  return checker.play(header, events);
}

} // namespace board
