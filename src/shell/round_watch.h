// What a run tells the page around the browser build while it plays
// (shell/page_exports.cpp reads it; a desktop run keeps it unread): the
// run's seed, its recording, and the round's biggest haul so far.
#pragma once

#include "replay/key_recording.h"

#include <cstdint>

struct RoundWatch {
  std::uint32_t seed = 0;
  // False only while watching a recording that names no seed.
  bool seedNamed = true;
  std::int32_t biggestHaul = 0;
  // The file the run records to, or null.
  const char *recordPath = nullptr;
  // Its recorder: a recording of the sea of the day starts afresh on the
  // title before each round, so its ticks are the recorder's, not the run's.
  const replay::KeyRecorder *recorder = nullptr;
};

extern RoundWatch roundWatch;

// After each tick of the run.
void watchTick();
