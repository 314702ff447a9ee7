// Playing a submitted round again with the game's own code, headless, to
// decide its score. The game keeps all its state in one global record, so a
// process checks one round at a time (RoundChecker holds a lock for it);
// more checks at once means more processes.
#pragma once

#include "replay/script.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace board {

// The most ticks a board round's recording may hold: the round's own 90
// seconds and three minutes for the title before it and the result screen
// after it. Longer recordings are refused before any tick is played.
inline constexpr std::uint32_t kMostRoundRecordingTicks = 30u * (90u + 180u);

// What a recording may hold besides its round: the key changes before the
// round starts, after its whistle, and of keys the round does not read (Z,
// Up, Down during play). The title's menu and a tap on the picture take a
// few each; the rest would only pad the link.
inline constexpr std::size_t kMostChangesBeyondPlay = 1000;

struct RoundResult {
  bool accepted = false;
  std::string reason;           // why not, in one plain line
  std::int32_t score = 0;       // the score the round's result screen shows
  std::int32_t biggestHaul = 0; // the most fish in one throw of the net
  std::uint32_t seed = 0;
  // What tells one play from another (playHash), once accepted.
  std::string play;
};

// The rules a recording must meet before it is played: the seed of the sea
// `day`'s, no debug key, only keys the game has, a close, at most one
// round's worth of ticks. Empty when it meets them, else the reason.
std::string refusalBeforePlay(const replay::ScriptHeader &header,
                              const std::vector<replay::Event> &events);

class RoundChecker {
public:
  // Loads the game's pictures and sounds once, from `dataDir` (where Image/
  // and Music/ are); false with `error` when the game cannot start there.
  bool start(const std::string &dataDir, std::string &error);

  // Plays the recording from a fresh game to its close: it must start one
  // round and reach that round's result screen, and stay there.
  RoundResult play(const replay::ScriptHeader &header,
                   const std::vector<replay::Event> &events);

private:
  bool startGameOnce();

  std::mutex turn_;
  std::string dataDir_;
  bool started_ = false;
};

// The play of an accepted round as one hash: its seed and the keys its
// ticks read, from its start to its whistle, timed from its start. The same
// play sent with another best, another close, other keys before or after
// the round or keys the round never reads has the same hash.
std::string playHash(const RoundResult &result);

// The link's recording checked all through: decoded under the link caps,
// the rules above, then played.
RoundResult checkLink(RoundChecker &checker, std::string_view link,
                      replay::ScriptHeader &header,
                      std::vector<replay::Event> &events);

} // namespace board
