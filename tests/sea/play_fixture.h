// A game in play on the headless platform: ticks of play as the frame loop
// runs them, a round as its start leaves the sea and the fisher, and fish in
// the forms of their kinds.
#pragma once

#include "fisher/food.h"
#include "fisher/net.h"
#include "fisher/player.h"
#include "game_fixture.h"
#include "sea/fish.h"
#include "sea/play_tick.h"

#include <cstdint>
#include <initializer_list>

namespace seahaul_test {

class PlayTest : public GameTest {
protected:
  // The state the round start (a scene of the shell above) leaves, made of
  // the sea's and the fisher's own round-start rules: the READY wave is
  // still to come.
  void startReadyRound() {
    clearFishPool();
    resetFisher();
    game.scene = ScenePlay;
    game.roundClock = 0;
    game.readyPending = 1;
  }

  // A round with the READY wave already done, so a test decides for itself
  // which fish are in the sea.
  void startQuietRound() {
    startReadyRound();
    game.readyPending = 0;
  }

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
    Fish &f = game.fishPool[slot];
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
};

} // namespace seahaul_test
