// A started game on the headless platform, with every piece of game state at
// its program-start value and the stand-in catalogue, so the recorded calls
// say which picture or sound was used. It needs the core layer only: the
// fisher's tests build on it as they are, the sea's through play_fixture.h.
#pragma once

#include "core/assets.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "support/headless_game.h"
#include "support/stand_in_assets.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace seahaul_test {

using platform::headless::Call;
using platform::headless::CallKind;
using support::kEggBase;
using support::kNetBase;
using support::kPlayerBase;
using support::kSharkBase;
using support::kTunaBase;
using support::kYoungBase;

class GameTest : public support::HeadlessGameTest {
protected:
  void SetUp() override {
    support::HeadlessGameTest::SetUp();
    // The keys answer only while the library runs.
    platform::startLibrary();
    platform::seedRandom(game.random, 1);
    support::useStandInAssets();
  }

  // Sets the keys for the next tick as the frame loop would: the listed keys
  // are down (their hold counters count on), every other key is up.
  void holdKeys(std::initializer_list<int> down) {
    bool isDown[platform::kKeyCount] = {};
    for (int k : down)
      isDown[k] = true;
    for (int k = 0; k < platform::kKeyCount; ++k) {
      platform::headless::setKey(k, isDown[k]);
      game.input.keyHoldCounters[k] =
          isDown[k] ? game.input.keyHoldCounters[k] + 1 : 0;
    }
  }

  // Every key up, as after a tick on which nothing was pressed.
  void releaseAllKeys() { holdKeys({}); }

  // Every slot all zeros, as at program start.
  static void emptyPool() {
    for (Fish &f : game.fishPool)
      f = Fish{};
  }

  static int liveFish() {
    int n = 0;
    for (const Fish &f : game.fishPool)
      n += f.alive == 1 ? 1 : 0;
    return n;
  }
};

} // namespace seahaul_test
