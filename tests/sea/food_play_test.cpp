// Food pellets through whole ticks of play: falling, eaten, grown on.
#include "play_fixture.h"

namespace seahaul_test {
namespace {

class FoodTest : public PlayTest {
protected:
  void SetUp() override {
    PlayTest::SetUp();
    startQuietRound();
  }

  static int activePellets() {
    int n = 0;
    for (const FoodPellet &p : game.foodRing)
      n += p.active == 1 ? 1 : 0;
    return n;
  }
};

TEST_F(FoodTest, UneatenPelletFallsFrom150AndIsLastDrawnAt598) {
  // With no fish in the sea this tick already sets SceneAllGone. The helper calls playTick
  // whatever the scene, so the pellet goes on falling.
  tick({KeyW});
  for (int k = 0; k <= 64; ++k) {
    SCOPED_TRACE(testing::Message() << "tick T + " << k);
    if (k > 0)
      tick();
    const std::vector<Call> draws = drawsOf(assets.foodImage);
    if (k < 64) {
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_EQ(draws[0].x, 400);
      EXPECT_EQ(draws[0].y, 157 + 7 * k);
      EXPECT_EQ(game.foodRing[0].active, 1);
    } else {
      EXPECT_TRUE(draws.empty());
      EXPECT_EQ(game.foodRing[0].active, 0);
      EXPECT_EQ(game.foodRing[0].y, 605);
    }
  }
}

struct ProbeCase {
  std::int32_t fishY;
  int eatenAt; // ticks after the drop; -1: never
};

// Fish are tested before the pellet falls, so tick k tests it at 150 + 7 * k. An egg at 613 is
// reached at k = 64, from 598; one at 614 is 16 away then, and the pellet is inactive once it gets
// to 605.
TEST_F(FoodTest, PelletIsTested65TimesFrom150To598) {
  // A still egg straight below the drop: the pellet reaches it when it is
  // within 10 + 5 of its centre.
  const ProbeCase cases[] = {{165, 0}, {166, 1}, {613, 64}, {614, -1}};
  for (const ProbeCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "egg at y " << c.fishY);
    startQuietRound();
    // The first case stops with W still down; releasing it lets the next W count as a new press.
    releaseAllKeys();
    const Fish &egg = placeStill(0, Egg, 400, c.fishY);
    int eatenAt = -1;
    for (int k = 0; k <= 70 && eatenAt < 0; ++k) {
      if (k == 0)
        tick({KeyW});
      else
        tick();
      if (egg.kind != Egg)
        eatenAt = k;
    }
    EXPECT_EQ(eatenAt, c.eatenAt);
  }
}

// Five ticks with W held take the one pellet to 150 + 5 * 7 = 185. The second press needs a tick
// without W before it.
TEST_F(FoodTest, OnePressDropsOnePelletBelowThePlayerBeforeItWalks) {
  for (int k = 0; k < 5; ++k)
    tick({KeyW});
  EXPECT_EQ(activePellets(), 1);
  EXPECT_EQ(game.nextFood, 1);
  EXPECT_EQ(game.foodRing[0].x, 400);
  EXPECT_EQ(game.foodRing[0].y, 185);

  tick();
  tick({KeyW, KeyRight});
  EXPECT_EQ(playsOf(assets.foodSound), 1);
  EXPECT_EQ(game.player.x, 405);
  EXPECT_EQ(game.foodRing[1].active, 1);
  EXPECT_EQ(game.foodRing[1].x, 400);
  EXPECT_EQ(game.foodRing[1].y, 157);
  EXPECT_EQ(game.nextFood, 2);
}

TEST_F(FoodTest, TwoPelletsInOneTickGrowAFishTwoStages) {
  Fish &f = placeFish(0, YoungFish, 400, 300);
  game.foodRing[0] = FoodPellet{1, 400, 282, 7, 10}; // 18: within 10 + 8
  game.foodRing[1] = FoodPellet{1, 418, 300, 7, 10}; // 18
  game.foodRing[2] =
      FoodPellet{1, 400, 319, 7, 10}; // 19: only a tuna would reach
  // The reach stays 10 + 8 throughout the call although the kind rises twice; radius, speeds and
  // sprite wait for growFish.
  feedFish();
  EXPECT_EQ(game.foodRing[0].active, 0);
  EXPECT_EQ(game.foodRing[1].active, 0);
  EXPECT_EQ(game.foodRing[2].active, 1);
  EXPECT_EQ(f.kind, Shark);
  EXPECT_EQ(f.fed, 1);
  growFish();
  EXPECT_EQ(f.radius, 15);
  EXPECT_EQ(f.vx, -6.0f);
  EXPECT_EQ(f.sprite, assets.sharkTiles[0]);
}

// The egg is 15 from the drop, near enough to be fed on this tick, so its unchanged kind shows
// that the net takes fish before feeding.
TEST_F(FoodTest, FishCaughtByTheNetDoesNotEatOnThatTick) {
  const Fish &egg = placeStill(0, Egg, 400, 165);
  tick({KeyQ, KeyW});
  EXPECT_EQ(egg.alive, 0);
  EXPECT_EQ(egg.kind, Egg);
  EXPECT_EQ(egg.fed, 0);
  EXPECT_EQ(game.net.haul, 1);
  EXPECT_EQ(game.foodRing[0].active, 1);
  EXPECT_EQ(game.foodRing[0].y, 157);
}

} // namespace
} // namespace seahaul_test
