// A fresh game on the headless platform: every piece of game state at its
// program-start value, the backend never started and its calls recorded.
// The backend and the state are put back the same way afterwards, since one
// process runs every test of a program.
#pragma once

#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "support/recorded_calls.h"

#include <gtest/gtest.h>

namespace support {

class HeadlessGameTest : public ::testing::Test, public RecordedCalls {
protected:
  void SetUp() override {
    platform::headless::resetForTest();
    resetGameState();
    platform::headless::setRecording(true);
  }

  void TearDown() override {
    platform::headless::resetForTest();
    resetGameState();
  }
};

} // namespace support
