// The net through whole ticks of play: thrown, sinking, hauled, scored.
#include "play_fixture.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace seahaul_test {
namespace {

class NetTest : public PlayTest {
protected:
  void SetUp() override {
    PlayTest::SetUp();
    startQuietRound();
  }

  // The net tile drawn in the last tick, -1 if the net wasn't drawn.
  static int drawnNetTile() {
    const std::vector<Call> draws = drawsOf(kNetBase, 2);
    return draws.size() == 1 ? draws[0].handle - kNetBase : -1;
  }

  static bool scoreShown(const std::string &line) {
    const std::vector<std::string> shown = texts();
    return std::find(shown.begin(), shown.end(), line) != shown.end();
  }
};

// Ticks k (from the throw) in [from, to] leave the net at firstY + step * (k -
// from), in this state, showing this tile (-1: not drawn).
struct Leg {
  int from;
  int to;
  std::int32_t firstY;
  std::int32_t step;
  std::int32_t state;
  int tile;
};

TEST_F(NetTest, OneThrowSinksTo500RisesAndIsHauledAfter75Ticks) {
  const Leg legs[] = {
      {0, 34, 160, 10, NetSinking, 0}, {35, 68, 490, -10, NetRising, 1},
      {69, 69, 150, 0, NetRising, 1},  {70, 73, 140, -10, NetRising, 1},
      {74, 74, 100, 0, NetIdle, -1},
  };
  tick({KeyQ});
  int k = 0;
  for (const Leg &leg : legs) {
    for (; k <= leg.to; ++k) {
      SCOPED_TRACE(testing::Message() << "tick T + " << k);
      if (k > 0)
        tick();
      const std::int32_t y = leg.firstY + leg.step * (k - leg.from);
      EXPECT_EQ(game.net.y, y);
      EXPECT_EQ(game.net.state, leg.state);
      EXPECT_EQ(drawnNetTile(), leg.tile);
      for (const Call &c : drawsOf(kNetBase, 2)) {
        EXPECT_EQ(c.x, 400);
        EXPECT_EQ(c.y, y);
      }
      EXPECT_EQ(playsOf(assets.throwSound), k == 0 ? 1 : 0);
      // An empty throw is still hauled in with its sound, and scores nothing.
      EXPECT_EQ(playsOf(assets.haulSound), k == 69 ? 1 : 0);
    }
  }
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(game.net.haul, 0);
  EXPECT_EQ(game.net.sprite, assets.netTiles[0]);
}

TEST_F(NetTest, CatchTestsRunOnTheWayDownFrom150To500) {
  Fish &first = placeFish(0, Egg, 400, 225); // 75 below the throw position
  placeStill(1, Egg, 400, 575);              // 75 below the turning point
  placeStill(2, Egg, 400, 576);              // one beyond it
  tick({KeyQ});
  // Caught before anything moves: neither moved nor drawn.
  EXPECT_EQ(first.alive, 0);
  EXPECT_EQ(first.y, 225);
  for (const Call &c : drawsOf(kEggBase, 4))
    EXPECT_NE(c.y, 225);
  EXPECT_EQ(game.net.haul, 1);

  for (int k = 1; k <= 34; ++k)
    tick();
  EXPECT_EQ(game.fishPool[1].alive, 1);
  tick(); // T + 35: the last test, at 500
  EXPECT_EQ(game.fishPool[1].alive, 0);
  EXPECT_EQ(game.net.haul, 2);

  // The rising net passes right through a fish and catches nothing.
  placeStill(3, Egg, 400, 480);
  for (int k = 36; k <= 74; ++k)
    tick();
  EXPECT_EQ(game.fishPool[2].alive, 1);
  EXPECT_EQ(game.fishPool[3].alive, 1);
  EXPECT_EQ(game.net.state, NetIdle);
  EXPECT_EQ(game.score, 1600);
}

TEST_F(NetTest, HoldingQThrowsAgainRightAfterEachHaul) {
  std::vector<int> throws;
  std::vector<int> netMissing;
  for (int k = 0; k <= 150; ++k) {
    tick({KeyQ});
    if (playsOf(assets.throwSound) > 0)
      throws.push_back(k);
    if (drawnNetTile() < 0)
      netMissing.push_back(k);
  }
  EXPECT_EQ(throws, (std::vector<int>{0, 75, 150}));
  EXPECT_EQ(netMissing, (std::vector<int>{74, 149}));
}

TEST_F(NetTest, ThreeFishInOneThrowScoreFarMoreThanInThree) {
  placeStill(0, Egg, 400, 200);
  placeStill(1, Egg, 420, 180);
  placeStill(2, Egg, 380, 210);
  tick({KeyQ});
  EXPECT_EQ(game.net.haul, 3);
  for (int k = 1; k < 74; ++k)
    tick();
  EXPECT_TRUE(scoreShown("SCORE = 0"));
  tick(); // hauled in: the game.score line shows it at once
  EXPECT_EQ(game.score, 8100);
  EXPECT_TRUE(scoreShown("SCORE = 8100"));

  resetFisher();
  for (int throwNo = 0; throwNo < 3; ++throwNo) {
    placeStill(throwNo, Egg, 400, 200);
    tick({KeyQ});
    for (int k = 1; k <= 74; ++k)
      tick();
  }
  EXPECT_EQ(game.score, 300);
}

TEST_F(NetTest, WalkingAfterTheThrowLeavesTheNetWhereItWasThrown) {
  game.player.x = 800;
  tick({KeyQ, KeyLeft}); // thrown from before this tick's step
  EXPECT_EQ(game.player.x, 795);
  EXPECT_EQ(game.net.x, 800);
  for (int k = 0; k < 10; ++k)
    tick({KeyLeft});
  EXPECT_EQ(game.player.x, 745);
  const std::vector<Call> draws = drawsOf(kNetBase, 2);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].x, 800);
}

TEST_F(NetTest, HugeHaulFillsTheScoreLineWithoutWrapping) {
  game.net = Net{NetRising, 400, 110, 10, 70, assets.netTiles[1], 69};
  tick();
  EXPECT_EQ(game.score, INT32_MAX);
  EXPECT_TRUE(scoreShown("SCORE = 2147483647"));
  EXPECT_EQ(game.net.state, NetIdle);

  game.net = Net{NetRising, 400, 110, 10, 70, assets.netTiles[1], 1};
  tick();
  EXPECT_EQ(game.score, INT32_MAX);
}

} // namespace
} // namespace seahaul_test
