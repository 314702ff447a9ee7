/*
 * Calls moveFish directly on a fish in slot 0 and compares its position, speed and mirroring with
 * worked values. The table tests set the slot up afresh for each row and make one move, so a
 * wanted value is the result of a single step. The other tests mostly chain moves, with growFish
 * after moveFish where growth matters, to follow what one step leaves for the next. y grows
 * downwards.
 */
#include "play_fixture.h"

#include "sea/motion.h"

namespace seahaul_test {
namespace {

class MotionTest : public PlayTest {};

// The swing of a tuna or shark at y 300 with the speed growth gives it.
struct CurveCase {
  std::int32_t kind;
  std::int32_t age;
  std::int32_t wantY;
};

TEST_F(MotionTest, TunaAndSharkSwingOnTheirCurves) {
  const CurveCase cases[] = {
      {Shark, 0, 300},   {Shark, 1, 300},   {Shark, 10, 303},  {Shark, 50, 314},
      {Shark, 150, 329}, {Shark, 301, 299}, {Shark, 450, 270}, {Tuna, 0, 300},
      {Tuna, 100, 301},  {Tuna, 200, 306},  {Tuna, 400, 309},  {Tuna, 700, 291},
      {Tuna, 800, 299},  {Tuna, 1200, 283},
  };
  for (const CurveCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " age " << c.age);
    emptyPool();
    Fish &f = placeFish(0, c.kind, 400, 300);
    f.age = c.age;
    moveFish();
    EXPECT_EQ(f.y, c.wantY);
  }
}

struct TurnCase {
  const char *what;
  std::int32_t kind;
  std::int32_t x;
  float vx;
  std::int32_t age;
  std::int32_t wantX;
  float wantVx;
  // Toggled by a turn, not worked out from vx: a fish set up with vx 3 and mirrored 0 ends at vx
  // -3 and mirrored 1.
  std::uint8_t wantMirrored;
};

// The edge is judged after the step: 53 - 3 = 50 turns, 54 - 3 = 51 does not. An edge and an age
// turn on the same move count as one, since two would cancel out. Eggs are exempt from both.
TEST_F(MotionTest, FishTurnAtTheSideEdgesAndAtAgesOf400) {
  const TurnCase cases[] = {
      {"left edge reached", YoungFish, 53, -3.0f, 1, 50, 3.0f, 1},
      {"inside the band", YoungFish, 54, -3.0f, 1, 51, -3.0f, 0},
      {"right edge not reached", YoungFish, 756, 3.0f, 1, 759, 3.0f, 0},
      {"right edge reached", YoungFish, 757, 3.0f, 1, 760, -3.0f, 1},
      {"outside the band", YoungFish, 45, -3.0f, 1, 42, 3.0f, 1},
      {"tuna past the left edge", Tuna, 55, -6.0f, 1, 49, 6.0f, 1},
      {"age 400 mid-sea", YoungFish, 400, -3.0f, 400, 397, 3.0f, 1},
      {"age 400 at the edge turns once", YoungFish, 53, -3.0f, 400, 50, 3.0f,
       1},
      {"age 0", Shark, 400, -6.0f, 0, 394, 6.0f, 1},
      {"egg at age 0 outside the band", Egg, 40, 0.0f, 0, 40, 0.0f, 0},
  };
  for (const TurnCase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyPool();
    Fish &f = placeFish(0, c.kind, c.x, 300);
    f.vx = c.vx;
    f.age = c.age;
    moveFish();
    EXPECT_EQ(f.x, c.wantX);
    EXPECT_EQ(f.vx, c.wantVx);
    EXPECT_EQ(f.mirrored, c.wantMirrored);
  }
}

// A turn does not put the fish back in the band. From 45 it steps to 42 and turns, steps back to
// 45, which is still not past 50, and turns again.
TEST_F(MotionTest, FishStrandedOutsideTheBandTurnsEveryTick) {
  Fish &f = placeFish(0, YoungFish, 45, 300);
  f.vx = -3.0f;
  for (int i = 0; i < 6; ++i) {
    moveFish();
    EXPECT_EQ(f.x, i % 2 == 0 ? 42 : 45) << "tick " << i;
    EXPECT_EQ(f.mirrored, i % 2 == 0 ? 1 : 0) << "tick " << i;
  }
}

struct BounceCase {
  const char *what;
  std::int32_t kind;
  std::int32_t y;
  float vy;
  std::int32_t age;
  std::int32_t wantY;
  float wantVy;
};

// Unlike at the sides, a ceiling turn and an age turn on the same move both apply: 181 - 3 = 178
// is lifted to 180 and vy ends at -3 again. Eggs pass the floor at 570 and stop at the first y of
// 580 or more, without being pulled back, so one starting at 580 rests at 582.
TEST_F(MotionTest, CeilingFloorAndTheEggsRest) {
  const BounceCase cases[] = {
      {"to the ceiling", YoungFish, 182, -3.0f, 1, 180, 3.0f},
      {"onto the ceiling", YoungFish, 183, -3.0f, 1, 180, 3.0f},
      {"just below the ceiling", YoungFish, 184, -3.0f, 1, 181, -3.0f},
      {"ceiling at an age of 600", YoungFish, 181, -3.0f, 600, 180, -3.0f},
      {"age 600 mid-sea", YoungFish, 300, 3.0f, 1200, 303, -3.0f},
      {"through the floor", YoungFish, 568, 3.0f, 1, 570, -3.0f},
      {"just above the floor", YoungFish, 566, 3.0f, 1, 569, 3.0f},
      {"tuna into the floor", Tuna, 565, 6.0f, 400, 570, -6.0f},
      {"shark into the ceiling", Shark, 190, 6.0f, 450, 180, -6.0f},
      {"egg sinking", Egg, 300, 2.0f, 600, 302, 2.0f},
      {"egg still sinking", Egg, 577, 2.0f, 1, 579, 2.0f},
      {"egg reaches the bottom", Egg, 578, 2.0f, 1, 580, 0.0f},
      {"READY egg", Egg, 580, 2.0f, 0, 582, 0.0f},
      {"egg at rest", Egg, 582, 0.0f, 5, 582, 0.0f},
  };
  for (const BounceCase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyPool();
    Fish &f = placeFish(0, c.kind, 400, c.y);
    f.vy = c.vy;
    f.age = c.age;
    moveFish();
    EXPECT_EQ(f.y, c.wantY);
    EXPECT_EQ(f.vy, c.wantVy);
  }
}

TEST_F(MotionTest, RestingEggThatGrowsIsLiftedToTheFloorAndSwimsUp) {
  Fish &f = placeStill(0, Egg, 400, 582);
  // Fed this tick: the kind is raised before the fish moves, the form after.
  f.kind = YoungFish;
  f.fed = 1;
  moveFish();
  EXPECT_EQ(f.y, 570);
  growFish();
  EXPECT_EQ(f.vy, 3.0f);

  // Growth gave vy 3, which points down, so the first move only hits the floor (573, back to 570)
  // and reverses; the rise starts one move later.
  moveFish();
  EXPECT_EQ(f.y, 570);
  EXPECT_EQ(f.vy, -3.0f);
  moveFish();
  EXPECT_EQ(f.y, 567);
}

// Age 10 adds 3 a move, as for a shark at that age. An advancing age would change the step along
// the curve.
TEST_F(MotionTest, FishAboveSharkKindSwingsWithAFrozenAge) {
  Fish &f = placeFish(0, Shark + 1, 400, 300);
  f.age = 10;
  for (int want : {303, 306, 309}) {
    moveFish();
    growFish();
    EXPECT_EQ(f.y, want);
    EXPECT_EQ(f.age, 10);
  }
}

// The young fish's speeds of -3 and 3 are still in the slot and would have taken it to 397, 303.
TEST_F(MotionTest, OnlyLiveFishMove) {
  Fish &f = placeFish(0, YoungFish, 400, 300);
  f.alive = 0;
  moveFish();
  EXPECT_EQ(f.x, 400);
  EXPECT_EQ(f.y, 300);
}

} // namespace
} // namespace seahaul_test
