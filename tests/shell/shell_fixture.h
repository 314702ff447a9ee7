// A fresh game on the headless platform, in a scratch working directory of
// its own so "HiScore.dat" and the data folders are the test's to arrange.
#pragma once

#include "core/assets.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "shell/frame_loop.h"
#include "shell/start_up.h"
#include "support/headless_game.h"
#include "support/scratch_folder.h"
#include "support/stand_in_assets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

class ShellTest : public support::HeadlessGameTest {
protected:
  // One frame-loop iteration with these keys down (all others up).
  bool tick(std::initializer_list<int> down = {}) {
    for (int k = 0; k < platform::kKeyCount; ++k)
      platform::headless::setKey(k, false);
    for (int k : down)
      platform::headless::setKey(k, true);
    platform::headless::resetPresentCount();
    platform::headless::clearCalls();
    return runTick();
  }

  support::ScratchFolder folder_;
};

// Whole files as bytes, for the hi-score tests.
inline void writeBytes(const char *path, std::vector<unsigned char> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<unsigned char> readBytes(const char *path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// v as "HiScore.dat" holds it: four bytes, little-endian.
inline std::vector<unsigned char> le(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
          static_cast<unsigned char>(u >> 16),
          static_cast<unsigned char>(u >> 24)};
}
