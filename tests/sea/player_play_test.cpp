// The fisher walking and standing through whole ticks of play.
#include "play_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace seahaul_test {
namespace {

class PlayerTest : public PlayTest {
protected:
  // The player tile drawn in the last tick, -1 if the player wasn't drawn.
  static int drawnTile() {
    const std::vector<Call> draws = drawsOf(kPlayerBase, 12);
    return draws.size() == 1 ? draws[0].handle - kPlayerBase : -1;
  }
};

TEST_F(PlayerTest, HoldingAnArrowWalksToTheEdgeAndStaysThere) {
  for (int key : {KeyRight, KeyLeft}) {
    SCOPED_TRACE(key == KeyRight ? "right" : "left");
    startQuietRound();
    releaseAllKeys();
    for (int k = 1; k <= 100; ++k) {
      tick({key});
      const int want = key == KeyRight ? std::min(400 + 5 * k, 800)
                                       : std::max(400 - 5 * k, 0);
      ASSERT_EQ(game.player.x, want) << "tick " << k;
    }
  }
}

TEST_F(PlayerTest, FirstRoundStandsFromTheProgramStartFrame) {
  startQuietRound(); // frame 1 and facing right carry over from program start
  // Drawn tile per tick: the round start's tile 0, then every 4 ticks.
  const int want[] = {0, 0, 0, 2, 2, 2, 2, 3, 3, 3,
                      3, 0, 0, 0, 0, 1, 1, 1, 1, 2};
  for (int t = 0; t < 20; ++t) {
    tick();
    EXPECT_EQ(drawnTile(), want[t]) << "tick " << t + 1;
  }
  const std::vector<Call> draws = drawsOf(kPlayerBase, 12);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].x, 400);
  EXPECT_EQ(draws[0].y, 75);
  EXPECT_EQ(draws[0].mirrored, 1);
}

TEST_F(PlayerTest, BothArrowsPressedTogetherShowTileFiveThenWalk) {
  startQuietRound();
  const int want[] = {0, 5, 5, 6, 6, 7};
  for (int t = 0; t < 6; ++t) {
    tick({KeyLeft, KeyRight});
    EXPECT_EQ(drawnTile(), want[t]) << "tick " << t + 1;
  }
  EXPECT_EQ(game.player.x, 400);
  EXPECT_EQ(game.player.mirrored, 1);
}

TEST_F(PlayerTest, BeforeTheFirstRoundTheFisherHasOnlyZeros) {
  // Play entered straight from program start: no round start has run.
  tick({KeyRight, KeyQ, KeyW});
  EXPECT_EQ(game.player.x, 0); // speed 0: cannot walk
  EXPECT_EQ(game.player.y, 0);
  EXPECT_EQ(game.player.mirrored, 1);
  const std::vector<Call> draws = calls(CallKind::Centred);
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws[0].handle, 0); // the game.player, with a sprite never set
  EXPECT_EQ(draws[0].x, 0);
  EXPECT_EQ(draws[0].mirrored, 1);
  const std::vector<std::string> shown = texts();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "SCORE = 0"), shown.end());

  // The net and the pellet have no speed either.
  for (int t = 0; t < 3; ++t)
    tick({KeyRight, KeyQ});
  EXPECT_EQ(game.net.state, NetSinking);
  EXPECT_EQ(game.net.x, 0);
  EXPECT_EQ(game.net.y, 150);
  EXPECT_EQ(playsOf(assets.haulSound), 1); // standing at 150, every tick
  EXPECT_EQ(game.foodRing[0].active, 1);
  EXPECT_EQ(game.foodRing[0].y, 150);
  EXPECT_EQ(game.player.x, 0);
  EXPECT_EQ(game.player.frame, 3); // walked on from the stored frame 1
}

} // namespace
} // namespace seahaul_test
