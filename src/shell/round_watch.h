// What a run tells the page around the browser build while it plays
// (shell/page_exports.cpp reads it; a desktop run keeps it unread): the
// run's seed, its recording, and the round's biggest haul so far.
#pragma once

#include <cstdint>

namespace platform {
class SettingsFile;
}
namespace replay {
class KeyRecorder;
}

struct RoundWatch {
  std::uint32_t seed = 0;
  // False only while watching a recording that names no seed.
  bool seedNamed = true;
  // The run's recorder: a recording of the day's sea starts afresh at each
  // title, so the close of the recording so far is its own next tick.
  const replay::KeyRecorder *recorder = nullptr;
  std::int32_t biggestHaul = 0;
  // A round was started since the title last showed: the result screen
  // then ends a round (the board's), not the title's Highscore.
  bool roundPlayed = false;
  // The file the run records to, or null.
  const char *recordPath = nullptr;
  // The player's settings file as the window holds it: what the page keeps
  // there is set in this one, so the window's next save keeps it too.
  platform::SettingsFile *settings = nullptr;
};

extern RoundWatch roundWatch;

// After each tick of the run.
void watchTick();
