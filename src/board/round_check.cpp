#include "board/round_check.h"

#include "board/recording_hash.h"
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

bool isGameKey(int scanCode) {
  for (const platform::KeyName &name : platform::kKeyNames)
    if (name.key == scanCode)
      return true;
  return false;
}

// The keys a round's ticks read (fisher/: the net while Q is down, a pellet
// for each press of W, the walk while Left or Right is down and on their
// presses). Of W only the press counts: how long it is held changes nothing.
struct RoundKey {
  int scanCode;
  bool pressesOnly;
};
constexpr RoundKey kRoundKeys[] = {{platform::KeyQ, false},
                                   {platform::KeyW, true},
                                   {platform::KeyLeft, false},
                                   {platform::KeyRight, false}};

const RoundKey *roundKey(int scanCode) {
  for (const RoundKey &key : kRoundKeys)
    if (key.scanCode == scanCode)
      return &key;
  return nullptr;
}

void putWord(std::string &out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out += static_cast<char>((value >> shift) & 0xff);
}

// The round's keys as its ticks read them, from the tick the round starts
// (startRound: the sea seeded again, the fisher and the school afresh) to
// its whistle, and the count of the recording's other changes.
std::string playOf(std::uint32_t seed, const std::vector<replay::Event> &events,
                   std::uint32_t startTick, std::uint32_t whistleTick,
                   std::size_t &beyond) {
  std::string play;
  putWord(play, seed);
  // Where the held keys stand when the round's first tick reads them.
  std::uint8_t held = 0;
  beyond = 0;
  std::string changes;
  for (const replay::Event &e : events) {
    if (e.action == replay::Action::Close)
      continue;
    const RoundKey *key = roundKey(e.scanCode);
    const bool down = e.action == replay::Action::Down;
    if (e.tick <= startTick && key != nullptr && !key->pressesOnly) {
      const auto bit = static_cast<std::uint8_t>(1u << (key - kRoundKeys));
      held = down ? held | bit : held & ~bit;
    }
    if (key == nullptr || e.tick <= startTick || e.tick >= whistleTick) {
      ++beyond;
      continue;
    }
    if (key->pressesOnly && !down)
      continue;
    putWord(changes, e.tick - startTick);
    changes += static_cast<char>(e.scanCode);
    changes += down ? 'd' : 'u';
  }
  play += static_cast<char>(held);
  return play + changes;
}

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
    // The game records only its own keys, whatever was pressed: any other
    // is a made-up change, refused before it costs a play.
    if (e.action != replay::Action::Close && !isGameKey(e.scanCode))
      return "the recording changes a key the game does not have (scan code " +
             std::to_string(e.scanCode) + ")";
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
  // A recording that chooses Exit on the title ends the game: the next
  // check takes it up again as it was instead of loading it all afresh.
  headless::keepLoadsAtEnd(true);
  started_ = startGame() && headless::isLoadedPicture(assets.titleImage);
  loadedAssets = assets;
  // Checks run on the server's threads, which SDL did not make.
  headless::releaseThreadData();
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
  std::uint32_t startTick = 0;
  std::uint32_t whistleTick = 0;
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
      // Exit on the title ends the game, which keeps what it loaded for
      // the next check (keepLoadsAtEnd).
      platform::startLibrary();
      result.reason =
          "the recording leaves the game (Exit on the title) before its close";
      return result;
    }
    if (game.previousScene == SceneRoundStart && ++roundStarts == 1)
      startTick = tick;
    if (roundStarts > 0 && !roundEnded && game.net.haul > result.biggestHaul)
      result.biggestHaul = game.net.haul;
    if (game.previousScene == SceneRoundEnd && !roundEnded) {
      roundEnded = true;
      whistleTick = tick;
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
  if (!result.reason.empty())
    return result;
  std::size_t beyond = 0;
  result.play = playOf(result.seed, events, startTick, whistleTick, beyond);
  if (beyond > kMostChangesBeyondPlay) {
    result.reason = "the recording holds " + std::to_string(beyond) +
                    " key changes besides its round's (at most " +
                    std::to_string(kMostChangesBeyondPlay) + ")";
    result.play.clear();
    return result;
  }
  result.accepted = true;
  return result;
}

std::string playHash(const RoundResult &result) {
  return recordingHash(result.play);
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
