/*
 * Runs playTick on prepared states and checks the rules that tie a tick together: the READY wave,
 * the round clock, the two ways a round ends, the P key, and the order in which a fish is fed,
 * moved, grown and drawn. The clock is read before it advances, and a change of scene shows in the
 * same tick. Because an empty sea also ends the round, the clock tests keep one egg in the pool,
 * resting at 582.
 */
#include "play_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace seahaul_test {
namespace {

class PlayTickTest : public PlayTest {};

TEST_F(PlayTickTest, ReadyWaveOnAFullPoolStillDrawsItsTenRandomNumbers) {
  startReadyRound();
  for (int i = 0; i < kFishSlots; ++i)
    placeStill(i, YoungFish, 400, 300);
  platform::seedRandom(game.random, 5);
  for (int i = 0; i < 10; ++i)
    platform::randomUpTo(game.random, 600);
  // The number that follows ten draws from this seed. Getting it again after the tick proves that
  // the wave drew exactly ten, even with no free slot for an egg.
  const int eleventh = platform::randomUpTo(game.random, 600);

  platform::seedRandom(game.random, 5);
  tick();
  EXPECT_EQ(game.readyPending, 0);
  EXPECT_EQ(liveFish(), kFishSlots);
  for (const Fish &f : game.fishPool)
    EXPECT_EQ(f.kind, YoungFish);
  EXPECT_EQ(platform::randomUpTo(game.random, 600), eleventh);
}

// The generator travels with the game state: a copy taken before the READY
// wave and put back lays the wave's eggs in the same places again.
TEST_F(PlayTickTest, AGameStatePutBackLaysTheSameReadyWaveAgain) {
  startReadyRound();
  const GameState saved = game;
  tick();
  std::vector<std::int32_t> places;
  for (int i = 0; i < 10; ++i)
    places.push_back(game.fishPool[i].x);

  // This also sets readyPending back to 1, without which the second tick would lay no wave. Eggs
  // have no sideways speed, so x after the tick is still where each was laid.
  game = saved;
  tick();
  ASSERT_EQ(liveFish(), 10);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(game.fishPool[i].x, places[i]) << "egg " << i;
}

struct ClockCase {
  std::int32_t clock;
  const char *wantText;
  std::int32_t wantScene;
  int wantWhistles;
};

// Thirty ticks make a second and the division drops the rest: 59 shows 1, 2699 shows 89. The limit
// is a match on 2700 alone, so a clock already at 2701 does not fire it.
TEST_F(PlayTickTest, ClockShowsWholeSecondsAndTheLimitFiresOnlyAt2700) {
  const ClockCase cases[] = {
      {0, "TIME: 0 / 90", ScenePlay, 0},
      {29, "TIME: 0 / 90", ScenePlay, 0},
      {30, "TIME: 1 / 90", ScenePlay, 0},
      {59, "TIME: 1 / 90", ScenePlay, 0},
      {2670, "TIME: 89 / 90", ScenePlay, 0},
      {2699, "TIME: 89 / 90", ScenePlay, 0},
      {2700, "TIME: 90 / 90", SceneRoundEnd, 1},
      // Re-entered past the limit: only an empty sea ends it.
      {2701, "TIME: 90 / 90", ScenePlay, 0},
      {9000, "TIME: 300 / 90", ScenePlay, 0},
  };
  for (const ClockCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "clock " << c.clock);
    startQuietRound();
    placeStill(0, Egg, 400, 582);
    game.roundClock = c.clock;
    tick();
    const std::vector<std::string> shown = texts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), c.wantText), shown.end());
    EXPECT_EQ(game.scene, c.wantScene);
    EXPECT_EQ(playsOf(assets.whistleSound), c.wantWhistles);
    EXPECT_EQ(game.roundClock, c.clock + 1);
  }
}

// The ticks see clocks 0 to 2700, which makes 2701 of them. The bound of 3000 stops the loop if
// the round never ends.
TEST_F(PlayTickTest, UndisturbedRoundLasts2701TicksWithOneWhistle) {
  startQuietRound();
  placeStill(0, Egg, 400, 582);
  int whistles = 0;
  int ticks = 0;
  while (game.scene == ScenePlay && ticks < 3000) {
    tick();
    ++ticks;
    whistles += playsOf(assets.whistleSound);
  }
  EXPECT_EQ(ticks, 2701);
  EXPECT_EQ(game.scene, SceneRoundEnd);
  EXPECT_EQ(whistles, 1);
  EXPECT_EQ(game.roundClock, 2701);
}

struct EndCase {
  const char *what;
  std::int32_t clock;
  bool fishLeft;
  std::int32_t wantScene;
  int wantWhistles;
};

TEST_F(PlayTickTest, EmptySeaEndsTheRoundAndTimeUpWinsATie) {
  const EndCase cases[] = {
      {"empty sea", 100, false, SceneAllGone, 0},
      {"empty sea at the limit", 2700, false, SceneRoundEnd, 1},
      {"one fish left", 100, true, ScenePlay, 0},
  };
  for (const EndCase &c : cases) {
    SCOPED_TRACE(c.what);
    startQuietRound();
    // The last slot is used so that a count stopping short of the pool's end would wrongly find
    // the sea empty.
    if (c.fishLeft)
      placeStill(kFishSlots - 1, Egg, 400, 582);
    game.roundClock = c.clock;
    tick();
    EXPECT_EQ(game.scene, c.wantScene);
    EXPECT_EQ(playsOf(assets.whistleSound), c.wantWhistles);
  }
}

// The egg is 50 below the throw position, inside the net's reach, and the check for an empty sea
// comes after the catch.
TEST_F(PlayTickTest, LastFishCaughtEndsTheRoundOnThatTick) {
  startQuietRound();
  placeStill(0, Egg, 400, 200);
  tick({KeyQ});
  EXPECT_EQ(liveFish(), 0);
  EXPECT_EQ(game.scene, SceneAllGone);
}

// The fish already moves on the tick it appears, so three ticks give 400 + 3 * 2 = 406. P must be
// up for a tick before it spawns another.
TEST_F(PlayTickTest, PActsOncePerPress) {
  startQuietRound();
  for (int i = 0; i < 3; ++i)
    tick({KeyP});
  EXPECT_EQ(liveFish(), 1);
  EXPECT_EQ(game.fishPool[0].x, 300);
  EXPECT_EQ(game.fishPool[0].y, 406); // spawned at 400, sunk 2 a tick
  tick();
  tick({KeyP});
  EXPECT_EQ(liveFish(), 2);
}

TEST_F(PlayTickTest, FishThatEatsMovesUnderItsNewKindWithItsOldSpeeds) {
  startQuietRound();
  placeFish(0, Egg, 400, 165); // within reach of a pellet dropped at 150
  tick({KeyW});
  const Fish &f = game.fishPool[0];
  EXPECT_EQ(game.foodRing[0].active, 0);
  EXPECT_EQ(f.kind, YoungFish);
  // Moved with vx 0 and vy 2 of the egg, but lifted to the ceiling as only a
  // young fish is; then given the young fish's form.
  EXPECT_EQ(f.x, 400);
  EXPECT_EQ(f.y, 180);
  EXPECT_EQ(f.vx, -3.0f);
  EXPECT_EQ(f.vy, 3.0f);
  EXPECT_EQ(f.radius, 8);
  // Drawn from the young fish's tiles at the moved position, so drawing follows both the move and
  // the growth.
  const std::vector<Call> draws = drawsOf(kYoungBase, 4);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].x, 400);
  EXPECT_EQ(draws[0].y, 180);
}

} // namespace
} // namespace seahaul_test
