/*
 * Checks the player's walking and animation, the reset at the start of a round and the score line.
 * Each test sets fields of the global game state, calls one game function and reads the state or
 * the recorded draw calls back. Walking is driven through the headless keys, the animation through
 * the hold counters, so the two can be tested apart.
 */
#include "fisher_fixture.h"

namespace seahaul_test {
namespace {

class PlayerTest : public FisherTest {};

struct WalkCase {
  std::int32_t x;
  bool right;
  bool left;
  std::int32_t wantX;
};

// With both keys down the step right comes first and is limited before the step left: 800 stays
// 800 and then drops to 795, while 0 goes to 5 and back to 0. The opposite order would end at 800
// and 5.
TEST_F(PlayerTest, WalkingStopsAtBothEdgesOfTheWindow) {
  const WalkCase cases[] = {
      {400, true, false, 405}, {795, true, false, 800}, {800, true, false, 800},
      {400, false, true, 395}, {5, false, true, 0},     {0, false, true, 0},
      {400, true, true, 400},  {800, true, true, 795},  {795, true, true, 795},
      {0, true, true, 0},
  };
  // One reset is enough for all cases: it sets the speed of 5, and the loop replaces just the
  // position and the keys.
  resetFisher();
  for (const WalkCase &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "x " << c.x << " right " << c.right << " left " << c.left);
    game.player.x = c.x;
    platform::headless::setKey(KeyRight, c.right);
    platform::headless::setKey(KeyLeft, c.left);
    movePlayer();
    EXPECT_EQ(game.player.x, c.wantX);
  }
}

struct AnimCase {
  const char *what;
  std::int32_t frame;
  std::int32_t walkCounter;
  std::int32_t right; // hold counters
  std::int32_t left;
  std::int32_t wantFrame;
  std::int32_t wantWalkCounter;
  std::uint8_t wantMirrored;
  int wantTile; // -1: the sprite is left as it was
};

// The counter goes up first and the frame advances when the new count divides by 4 (standing) or 2
// (walking). Standing runs through 0 to 3, walking through 6 to 11. Two keys pressed on the same
// tick, both counters at 1, restart from frame 4: an odd count leaves 4, an even one moves on to
// 5.
TEST_F(PlayerTest, AnimationStandsEveryFourTicksAndWalksEveryTwo) {
  const AnimCase cases[] = {
      {"standing, no advance", 1, 2, 0, 0, 1, 3, 0, -1},
      {"standing advance", 1, 3, 0, 0, 2, 4, 0, 2},
      {"standing wraps to 0", 3, 7, 0, 0, 0, 8, 0, 0},
      {"stopped on tile 8 keeps it", 8, 5, 0, 0, 8, 6, 0, -1},
      {"stopped on tile 8, then 0", 8, 7, 0, 0, 0, 8, 0, 0},
      {"stopped right after the double press", 4, 3, 0, 0, 0, 4, 0, 0},
      {"walking right advances", 7, 5, 3, 0, 8, 6, 1, 8},
      {"walking left, odd count", 7, 4, 0, 2, 7, 5, 0, -1},
      {"walk from standing 3 enters at 6", 3, 1, 1, 0, 6, 2, 1, 6},
      {"walking cycle wraps to 6", 11, 1, 0, 4, 6, 2, 0, 6},
      {"double press shows tile 5", 9, 1, 1, 1, 5, 2, 1, 5},
      {"double press, odd count", 9, 0, 1, 1, 4, 1, 1, -1},
      {"both held face right", 6, 3, 5, 5, 7, 4, 1, 7},
      {"right held, left new", 9, 1, 2, 1, 10, 2, 1, 10},
  };
  for (const AnimCase &c : cases) {
    SCOPED_TRACE(c.what);
    game.player.frame = c.frame;
    game.player.walkCounter = c.walkCounter;
    // Starting from the opposite facing shows that walking really sets it, and does not merely
    // leave the right value there.
    game.player.mirrored =
        c.wantMirrored == 0 ? 1 : 0; // must change when walking
    if (c.right == 0 && c.left == 0)
      game.player.mirrored = c.wantMirrored; // standing keeps the facing
    // 999 is no player tile, so it survives only if animatePlayer leaves the sprite alone.
    game.player.sprite = 999;
    game.input.keyHoldCounters[KeyRight] = c.right;
    game.input.keyHoldCounters[KeyLeft] = c.left;
    animatePlayer();
    EXPECT_EQ(game.player.frame, c.wantFrame);
    EXPECT_EQ(game.player.walkCounter, c.wantWalkCounter);
    EXPECT_EQ(game.player.mirrored, c.wantMirrored);
    EXPECT_EQ(game.player.sprite,
              c.wantTile < 0 ? 999 : kPlayerBase + c.wantTile);
  }
}

TEST_F(PlayerTest, RoundStartResetsTheFisherSideButKeepsTheFacing) {
  // Nearly every field starts away from its reset value, so a field the reset forgets shows up
  // below.
  game.player = Player{12, 34, 9, 999, 9, 0, 7};
  game.score = 5;
  game.net = Net{NetRising, 300, 250, 10, 70, 141, 3};
  game.foodRing[4] = FoodPellet{1, 300, 400, 7, 10};
  game.nextFood = 5;
  resetFisher();
  EXPECT_EQ(game.player.x, 400);
  EXPECT_EQ(game.player.y, 75);
  EXPECT_EQ(game.player.speed, 5);
  EXPECT_EQ(game.player.walkCounter, 0);
  EXPECT_EQ(game.player.sprite, assets.playerTiles[0]);
  // The frame stays at 9 although the sprite goes back to tile 0; the reset does not bring the two
  // into line.
  EXPECT_EQ(game.player.frame, 9);
  EXPECT_EQ(game.player.mirrored, 0);
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(game.net.state, NetIdle);
  EXPECT_EQ(game.net.x, 0);
  EXPECT_EQ(game.net.y, 0);
  EXPECT_EQ(game.net.speed, 10);
  EXPECT_EQ(game.net.reach, 70);
  EXPECT_EQ(game.net.sprite, assets.netTiles[0]);
  EXPECT_EQ(game.net.haul, 0);
  // Every slot is checked, not just the one used above: a reset pellet is inactive but already has
  // its speed and radius.
  for (const FoodPellet &p : game.foodRing) {
    EXPECT_EQ(p.active, 0);
    EXPECT_EQ(p.vy, 7);
    EXPECT_EQ(p.radius, 10);
  }
  EXPECT_EQ(game.nextFood, 0);
}

TEST_F(PlayerTest, ScoreLineIsGreyAtTheTopLeft) {
  game.score = 1234;
  drawScore();
  const std::vector<Call> lines = calls(CallKind::Text);
  // Stops the test here if nothing was drawn, since the lines below index the first call.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_STREQ(lines[0].text, "SCORE = 1234");
  EXPECT_EQ(lines[0].x, 5);
  EXPECT_EQ(lines[0].y, 5);
  EXPECT_EQ(lines[0].colour, platform::colourFromRgb(155, 155, 155));
}

} // namespace
} // namespace seahaul_test
