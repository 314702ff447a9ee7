// The fisher's rules on their own: the player, the net and the food, tried
// against fish that a test places. Nothing of the sea runs here; a rule
// seen through whole ticks of play is a sea test (tests/sea/play_fixture.h).
#pragma once

#include "fisher/food.h"
#include "fisher/net.h"
#include "fisher/player.h"
#include "game_fixture.h"

#include <cstdint>

namespace seahaul_test {

class FisherTest : public GameTest {
protected:
  // A live fish in a slot, of the size its kind has once grown into it (kinds
  // past Shark keep a shark's): the net and the food measure against that.
  // How it swims and looks is the sea's.
  static Fish &placeFish(int slot, std::int32_t kind, std::int32_t x,
                         std::int32_t y) {
    constexpr std::int32_t kRadius[] = {5, 5, 8, 11, 15};
    Fish &f = game.fishPool[slot];
    f = Fish{};
    f.x = x;
    f.y = y;
    f.radius = kRadius[isFishKind(kind) ? kind : kLastKind];
    f.kind = kind;
    f.alive = 1;
    f.age = 1;
    return f;
  }
};

} // namespace seahaul_test
