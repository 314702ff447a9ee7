// What a run tells the page around the browser build while it plays
// (shell/page_exports.cpp and board_exports.cpp read it; a desktop run only
// whether a round was played, for its board line): the
// run's seed, its recording, and the round's biggest haul so far.
#pragma once

#include "replay/key_recording.h"

#include <cstdint>

namespace platform {
class SettingsFile;
}

struct RoundWatch {
  std::uint32_t seed = 0;
  // False only while watching a recording that names no seed.
  bool seedNamed = true;
  std::int32_t biggestHaul = 0;
  // A round was started since the title last showed: the result screen
  // then ends a round (the board's), not the title's Highscore.
  bool roundPlayed = false;
  // The file the run records to, or null.
  const char *recordPath = nullptr;
  // The player's settings file as the window holds it: what the page keeps
  // there is set in this one, so the window's next save keeps it too.
  platform::SettingsFile *settings = nullptr;
  // Its recorder: a recording of the sea of the day starts afresh on the
  // title before each round, so its ticks are the recorder's, not the run's.
  const replay::KeyRecorder *recorder = nullptr;
};

extern RoundWatch roundWatch;

// After each tick of the run.
void watchTick();
