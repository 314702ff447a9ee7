// A started game on the headless platform, with every piece of game state at
// its program-start value and distinct stand-in handles in the catalogue, so
// the recorded calls say which picture or sound was used.
#pragma once

#include "core/assets.h"
#include "core/game_state.h"
#include "fisher/food.h"
#include "fisher/net.h"
#include "fisher/player.h"
#include "platform/headless/headless.h"
#include "sea/fish.h"
#include "sea/play_tick.h"
#include "shell/frame_loop.h"
#include "shell/round.h"
#include "shell/start_up.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace seahaul_test {

using platform::headless::Call;
using platform::headless::CallKind;

// Stand-in handles: tile i of a sheet is base + i.
constexpr platform::Handle kEggBase = 100;
constexpr platform::Handle kYoungBase = 110;
constexpr platform::Handle kTunaBase = 120;
constexpr platform::Handle kSharkBase = 130;
constexpr platform::Handle kNetBase = 140;
constexpr platform::Handle kPlayerBase = 150;

class GameTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::headless::resetForTest();
    resetGameState();
    startGame();
    platform::seedRandom(game.random, 1);
    for (int i = 0; i < 4; ++i) {
      assets.eggTiles[i] = kEggBase + i;
      assets.youngFishTiles[i] = kYoungBase + i;
      assets.tunaTiles[i] = kTunaBase + i;
      assets.sharkTiles[i] = kSharkBase + i;
    }
    for (int i = 0; i < 2; ++i)
      assets.netTiles[i] = kNetBase + i;
    for (int i = 0; i < 12; ++i)
      assets.playerTiles[i] = kPlayerBase + i;
    assets.backImage = 200;
    assets.foodImage = 201;
    assets.playMusic = 300;
    assets.whistleSound = 301;
    assets.foodSound = 302;
    assets.throwSound = 303;
    assets.haulSound = 304;
    assets.sharkSound = 305;
    assets.readyFont = 400;
    platform::headless::setRecording(true);
  }

  void TearDown() override {
    platform::headless::resetForTest();
    resetGameState();
  }

  // A round as the round start leaves it, but with the READY wave already
  // done, so a test decides for itself which fish are in the sea.
  void startQuietRound() {
    startRound();
    game.readyPending = 0;
  }

  // Sets the keys for the next tick as the frame loop would: the listed keys
  // are down (their hold counters count on), every other key is up.
  void holdKeys(std::initializer_list<int> down) {
    bool isDown[256] = {};
    for (int k : down)
      isDown[k] = true;
    for (int k = 0; k < 256; ++k) {
      platform::headless::setKey(k, isDown[k]);
      game.input.KeyHoldCounters[k] =
          isDown[k] ? game.input.KeyHoldCounters[k] + 1 : 0;
    }
  }

  // Every key up, as after a tick on which nothing was pressed.
  void releaseAllKeys() { holdKeys({}); }

  // One play tick with these keys down; the recorded calls are this tick's.
  void tick(std::initializer_list<int> down = {}) {
    holdKeys(down);
    platform::headless::clearCalls();
    platform::headless::resetPresentCount();
    playTick();
  }

  // A live fish in a slot with the form its kind has after growing (kinds
  // past Shark keep a shark's).
  static Fish &placeFish(int slot, std::int32_t kind, std::int32_t x,
                         std::int32_t y) {
    const FishForm &form = kFishForms[isFishKind(kind) ? kind : kLastKind];
    Fish &f = game.FishPool[slot];
    f = Fish{};
    f.x = x;
    f.y = y;
    f.radius = form.radius;
    f.kind = kind;
    f.alive = 1;
    f.age = 1;
    f.vx = form.vx;
    f.vy = form.vy;
    f.sprite = form.sheet[0];
    return f;
  }

  // A fish that stays where it is put: no speeds, an age that turns nothing.
  static Fish &placeStill(int slot, std::int32_t kind, std::int32_t x,
                          std::int32_t y) {
    Fish &f = placeFish(slot, kind, x, y);
    f.vx = 0.0f;
    f.vy = 0.0f;
    return f;
  }

  // Every slot all zeros, as at program start.
  static void emptyPool() {
    for (Fish &f : game.FishPool)
      f = Fish{};
  }

  static int liveFish() {
    int n = 0;
    for (const Fish &f : game.FishPool)
      n += f.alive == 1 ? 1 : 0;
    return n;
  }

  // The recorded calls of one kind, in call order.
  static std::vector<Call> calls(CallKind kind) {
    std::vector<Call> out;
    for (int i = 0; i < platform::headless::callCount(); ++i)
      if (platform::headless::call(i).kind == kind)
        out.push_back(platform::headless::call(i));
    return out;
  }

  static int playsOf(platform::Handle sound) {
    int n = 0;
    for (const Call &c : calls(CallKind::Play))
      n += c.handle == sound ? 1 : 0;
    return n;
  }

  // Centred drawings of pictures whose handle lies in [base, base + count).
  static std::vector<Call> drawsOf(platform::Handle base, int count = 1) {
    std::vector<Call> out;
    for (const Call &c : calls(CallKind::Centred))
      if (c.handle >= base && c.handle < base + count)
        out.push_back(c);
    return out;
  }

  static std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const Call &c : calls(CallKind::Text))
      out.emplace_back(c.text);
    return out;
  }
};

} // namespace seahaul_test
