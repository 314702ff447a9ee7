/*
 * Checks the catch and what it pays: which fish a net takes, how many points a haul is worth and
 * where the score stops growing. The catch tests write a net straight into the global game state
 * and call catchFish once, so no net movement takes part. The points and score tests need no fish;
 * they hand numbers to haulPoints and addToScore and compare the result.
 */
#include "fisher_fixture.h"

#include <climits>

namespace seahaul_test {
namespace {

class NetTest : public FisherTest {
protected:
  void SetUp() override {
    FisherTest::SetUp();
    resetFisher();
  }
};

struct ReachCase {
  const char *what;
  std::int32_t kind;
  std::int32_t dx;
  std::int32_t dy;
  bool caught;
};

// Touching counts as caught. For an egg the limit is 70 + 5 = 75: the offset 45, 60 lies exactly
// 75 away, while 45, 61 gives 5746 against 75 squared, 5625.
TEST_F(NetTest, SinkingNetCatchesEveryFishWithinRadiusPlus70) {
  const ReachCase cases[] = {
      {"egg at 75", Egg, 75, 0, true},
      {"egg at 76", Egg, -76, 0, false},
      {"egg on the diagonal at 75", Egg, 45, 60, true},
      {"egg on the diagonal beyond", Egg, 45, 61, false},
      {"young fish at 78", YoungFish, 0, 78, true},
      {"young fish at 79", YoungFish, 0, 79, false},
      {"tuna at 81", Tuna, 0, -81, true},
      {"shark at 85", Shark, 85, 0, true},
      {"shark at 86", Shark, 86, 0, false},
  };
  for (const ReachCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Emptying the pool for each case leaves the placed fish as the one possible catch.
    emptyPool();
    Fish &f = placeFish(5, c.kind, 400 + c.dx, 300 + c.dy);
    game.net = Net{NetSinking, 400, 300, 10, 70, 0, 0};
    catchFish();
    EXPECT_EQ(f.alive, c.caught ? 0 : 1);
    EXPECT_EQ(game.net.haul, c.caught ? 1 : 0);
  }
}

TEST_F(NetTest, NetThatIsNotSinkingCatchesNothing) {
  for (std::int32_t state : {NetIdle, NetRising}) {
    Fish &f = placeFish(0, Egg, 400, 300);
    game.net = Net{state, 400, 300, 10, 70, 0, 0};
    catchFish();
    EXPECT_EQ(f.alive, 1);
    EXPECT_EQ(game.net.haul, 0);
  }
}

struct PointsCase {
  std::int32_t haul;
  std::int64_t points;
};

// 68 is the largest haul whose points fit in 32 bits; 69 already gives 2266712100, hence the
// 64-bit result.
TEST_F(NetTest, HaulIsWorthItsFourthPowerTimes100) {
  const PointsCase cases[] = {
      {0, 0},           {1, 100},
      {2, 1600},        {3, 8100},
      {4, 25600},       {5, 62500},
      {10, 1000000},    {68, 2138137600},
      {69, 2266712100}, {300, 810000000000},
  };
  for (const PointsCase &c : cases)
    EXPECT_EQ(haulPoints(c.haul), c.points) << "haul " << c.haul;
}

struct SumCase {
  std::int32_t score;
  std::int64_t points;
  std::int32_t want;
};

// The last case would overflow even a 64-bit sum, so adding first and limiting afterwards is not
// enough.
TEST_F(NetTest, ScoreStopsAtTheLargest32BitValue) {
  const SumCase cases[] = {
      {0, 2138137600, 2138137600},          {2138137600, 1600, 2138139200},
      {0, 2266712100, INT32_MAX},           {INT32_MAX - 100, 100, INT32_MAX},
      {INT32_MAX - 100, 101, INT32_MAX},    {INT32_MAX, 0, INT32_MAX},
      {INT32_MAX, 810000000000, INT32_MAX}, {1, INT64_MAX, INT32_MAX},
  };
  for (const SumCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.score << " + " << c.points);
    game.score = c.score;
    addToScore(c.points);
    EXPECT_EQ(game.score, c.want);
  }
}

} // namespace
} // namespace seahaul_test
