/*
 * Drives dropFood and feedFish directly, with no ticks running between calls, so a pellet moves
 * only when a test moves it. Fish and pellets are placed by hand in the global game state, one
 * call acts on them, and the same state is read back. The fixture resets the fisher before each
 * test.
 */
#include "fisher_fixture.h"

namespace seahaul_test {
namespace {

class FoodTest : public FisherTest {
protected:
  void SetUp() override {
    FisherTest::SetUp();
    resetFisher();
  }

  static int activePellets() {
    int n = 0;
    for (const FoodPellet &p : game.foodRing)
      n += p.active == 1 ? 1 : 0;
    return n;
  }
};

TEST_F(FoodTest, FiftyFirstPelletRestartsTheFirstSlot) {
  // Nothing advances the counter here, so it stays at 1 and all the dropFood calls below see a
  // fresh press.
  game.input.keyHoldCounters[KeyW] = 1;
  for (int i = 0; i < 50; ++i) {
    // A different x per drop marks the slots: slot 1 must still hold 5 after slot 0 is reused.
    game.player.x = 5 * i;
    dropFood();
  }
  EXPECT_EQ(game.nextFood, 0);
  EXPECT_EQ(activePellets(), 50);
  // Moved off the starting height, so reading 150 afterwards proves the slot was restarted.
  game.foodRing[0].y = 400; // still falling
  game.player.x = 700;
  dropFood();
  EXPECT_EQ(game.foodRing[0].active, 1);
  EXPECT_EQ(game.foodRing[0].x, 700);
  EXPECT_EQ(game.foodRing[0].y, 150);
  EXPECT_EQ(game.foodRing[0].vy, 7);
  EXPECT_EQ(game.foodRing[1].x, 5);
  EXPECT_EQ(game.nextFood, 1);
  EXPECT_EQ(activePellets(), 50);
}

struct BiteCase {
  const char *what;
  std::int32_t kind;
  std::int32_t dx;
  std::int32_t dy;
  bool eaten;
  std::int32_t wantKind;
};

TEST_F(FoodTest, FishEatsAPelletWithinRadiusPlus10) {
  // The limit is inclusive and measured in a straight line: an egg of radius 5 reaches 15, so (-9,
  // 12) gives 81 + 144 = 225 = 15² and eats, while (-9, 13) gives 250 and misses.
  const BiteCase cases[] = {
      {"egg at 15", Egg, 15, 0, true, YoungFish},
      {"egg at 16", Egg, 16, 0, false, Egg},
      {"egg on the diagonal at 15", Egg, -9, 12, true, YoungFish},
      {"egg on the diagonal beyond", Egg, -9, 13, false, Egg},
      {"young fish at 18", YoungFish, 0, 18, true, Tuna},
      {"young fish at 19", YoungFish, 0, 19, false, YoungFish},
      {"tuna at 21", Tuna, 0, -21, true, Shark},
      {"tuna at 22", Tuna, 0, -22, false, Tuna},
      {"shark at 25", Shark, -25, 0, true, Shark},
      {"shark at 26", Shark, -26, 0, false, Shark},
      {"kind 5 at 25", Shark + 1, 25, 0, true, Shark + 1},
  };
  for (const BiteCase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyPool();
    Fish &f = placeFish(3, c.kind, 400 + c.dx, 300 + c.dy);
    game.foodRing[7] = FoodPellet{1, 400, 300, 7, 10};
    feedFish();
    EXPECT_EQ(game.foodRing[7].active, c.eaten ? 0 : 1);
    EXPECT_EQ(f.kind, c.wantKind);
    // Fed marks growth, not eating: a shark takes the pellet yet keeps 0.
    EXPECT_EQ(f.fed, c.wantKind != c.kind ? 1 : 0);
  }
}

TEST_F(FoodTest, DeadFishEatsNothing) {
  // At distance zero, only the alive flag can stop the bite.
  placeFish(0, Egg, 400, 300).alive = 0;
  game.foodRing[0] = FoodPellet{1, 400, 300, 7, 10};
  feedFish();
  EXPECT_EQ(game.foodRing[0].active, 1);
  EXPECT_EQ(game.fishPool[0].kind, Egg);
}

struct RivalCase {
  std::int32_t lowerKind;
  std::int32_t higherKind;
  std::int32_t wantLower;
};

TEST_F(FoodTest, PelletFeedsOnlyTheFishInTheLowerSlot) {
  const RivalCase cases[] = {
      {Egg, YoungFish, YoungFish},
      {Tuna, Egg, Shark},
      {Shark, YoungFish, Shark}, // the shark takes it and nothing grows
  };
  for (const RivalCase &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.lowerKind << " below " << c.higherKind);
    emptyPool();
    // Both fish sit 2 from the pellet, within even an egg's reach, so slot order alone decides.
    placeFish(4, c.lowerKind, 402, 300);
    placeFish(9, c.higherKind, 398, 300);
    game.foodRing[0] = FoodPellet{1, 400, 300, 7, 10};
    feedFish();
    EXPECT_EQ(game.foodRing[0].active, 0);
    EXPECT_EQ(game.fishPool[4].kind, c.wantLower);
    EXPECT_EQ(game.fishPool[9].kind, c.higherKind);
    EXPECT_EQ(game.fishPool[9].fed, 0);
  }
}

} // namespace
} // namespace seahaul_test
