/*
 * Checks the fish pool: how eggs take slots, how fish grow, lay, eat, hum and are drawn. The fish
 * live in fixed slots of game.fishPool, and a free slot keeps its old fields, which several tests
 * rely on. Some tests call one step, such as growFish or sharksEat, on a pool set up by hand.
 * Others run whole ticks, where the order matters: keys act before growth, growth comes before
 * laying, laying before eating, and drawing follows.
 */
#include "play_fixture.h"

#include <cstring>
#include <string>

namespace seahaul_test {
namespace {

class FishSchoolTest : public PlayTest {
protected:
  // The egg sheet's frame drawn in the last tick, -1 if no egg was drawn.
  static int drawnEggFrame() {
    const std::vector<Call> draws = drawsOf(kEggBase, 4);
    // More than one egg drawn gives -1 as well, so a test using this must keep a single egg in
    // sight.
    return draws.size() == 1 ? draws[0].handle - kEggBase : -1;
  }
};

TEST_F(FishSchoolTest, NewEggTakesTheLowestFreeSlotFreedByACatch) {
  // The eggs fill slots 0 to 9 at x 50, 150, 250 and so on, which puts slot 2 at x 250, where the
  // net is placed below.
  for (int i = 0; i < 10; ++i)
    spawnEgg(50 + 100 * i, 300);
  // Stale fields of the caught fish: spawnEgg overwrites all but fed.
  game.fishPool[2].age = 77;
  game.fishPool[2].frame = 3;
  game.fishPool[2].fed = 1;
  game.fishPool[2].mirrored = 1;
  game.net = Net{NetSinking, 250, 300, 10, 70, 0, 0};
  catchFish();
  // Without these two checks, a net that missed or caught another fish would make the rest of the
  // test say nothing about slot 2.
  ASSERT_EQ(game.net.haul, 1);
  ASSERT_EQ(game.fishPool[2].alive, 0);

  spawnEgg(7, 8);
  const Fish &f = game.fishPool[2];
  EXPECT_EQ(f.alive, 1);
  EXPECT_EQ(f.x, 7);
  EXPECT_EQ(f.y, 8);
  EXPECT_EQ(f.radius, 5);
  EXPECT_EQ(f.kind, Egg);
  EXPECT_EQ(f.vx, 0.0f);
  EXPECT_EQ(f.vy, 2.0f);
  EXPECT_EQ(f.frame, 0);
  EXPECT_EQ(f.sprite, assets.eggTiles[0]);
  EXPECT_EQ(f.age, 0);
  EXPECT_EQ(f.mirrored, 0);
  EXPECT_EQ(f.fed, 1);
  // Slot 10 is the first one not used so far. It must still be free, which shows that the new egg
  // did not go behind the others.
  EXPECT_EQ(game.fishPool[10].alive, 0);
}

TEST_F(FishSchoolTest, FullPoolTakesNoEggAndOverwritesNothing) {
  for (int i = 0; i < kFishSlots; ++i)
    placeStill(i, Egg, i, 300);
  // Slot 0 changes from an egg to a tuna, so the pool stays full. One growth step takes its age
  // from 349 to 350, an age at which a tuna lays, so layEggs really has an egg to place.
  Fish &tuna = placeStill(0, Tuna, 400, 300);
  tuna.age = 349;
  growFish();
  ASSERT_EQ(tuna.age, 350);

  // Copying and comparing raw bytes covers every field of every slot, and any padding is copied
  // along with them, so it cannot cause a false difference.
  Fish before[kFishSlots];
  std::memcpy(before, game.fishPool, sizeof game.fishPool);
  layEggs();
  spawnEgg(1, 2);
  EXPECT_EQ(std::memcmp(before, game.fishPool, sizeof game.fishPool), 0);
}

TEST_F(FishSchoolTest, ClearKeepsAgeFrameSpriteAndFed) {
  Fish &f = placeFish(7, Tuna, 400, 300);
  f.age = 900;
  f.frame = 2;
  f.sprite = 999;
  f.fed = 1;
  f.mirrored = 1;
  // Clearing resets the place, size, kind, speeds and flip of a slot but not its age, frame,
  // sprite or fed mark. A later egg may therefore find fed still set, since spawnEgg leaves that
  // field alone too.
  clearFishPool();
  EXPECT_EQ(f.alive, 0);
  EXPECT_EQ(f.x, 0);
  EXPECT_EQ(f.y, 0);
  EXPECT_EQ(f.radius, 5);
  EXPECT_EQ(f.kind, Egg);
  EXPECT_EQ(f.vx, 0.0f);
  EXPECT_EQ(f.vy, 0.0f);
  EXPECT_EQ(f.mirrored, 0);
  EXPECT_EQ(f.age, 900);
  EXPECT_EQ(f.frame, 2);
  EXPECT_EQ(f.sprite, 999);
  EXPECT_EQ(f.fed, 1);
}

// The fields up to fed describe the fish before growth, and those beginning with want describe it
// afterwards.
struct GrowCase {
  const char *what;
  std::int32_t kind;
  std::int32_t alive;
  std::uint8_t fed;
  platform::Handle wantSprite;
  std::int32_t wantRadius;
  float wantVx;
  float wantVy;
  std::uint8_t wantMirrored;
  std::int32_t wantAge;
  std::uint8_t wantFed;
};

TEST_F(FishSchoolTest, GrowthAppliesTheFormOfTheKindReached) {
  // Every fish starts from the same stale form: sprite 999, radius 5,
  // speeds 0.5 / 0.25, mirrored, age 10.
  const GrowCase cases[] = {
      {"fed egg", Egg, 1, 1, 999, 5, 0.5f, 0.25f, 1, 11, 1},
      {"young fish", YoungFish, 1, 1, kYoungBase, 8, -3.0f, 3.0f, 1, 11, 0},
      {"tuna", Tuna, 1, 1, kTunaBase, 11, -6.0f, 6.0f, 0, 11, 0},
      {"shark", Shark, 1, 1, kSharkBase, 15, -6.0f, 6.0f, 0, 11, 0},
      {"unfed young fish", YoungFish, 1, 0, 999, 5, 0.5f, 0.25f, 1, 11, 0},
      {"unfed shark", Shark, 1, 0, 999, 5, 0.5f, 0.25f, 1, 11, 0},
      {"kind 5", Shark + 1, 1, 1, 999, 5, 0.5f, 0.25f, 1, 10, 1},
      {"dead young fish", YoungFish, 0, 1, 999, 5, 0.5f, 0.25f, 1, 10, 1},
  };
  // Living fish from egg to shark age by one, fed or not. Only a fed young fish, tuna or shark
  // takes the form of its kind, and doing so clears fed; a fed egg keeps its mark. A kind past
  // shark, or a dead fish, is left wholly alone.
  for (const GrowCase &c : cases) {
    SCOPED_TRACE(c.what);
    emptyPool();
    Fish &f = game.fishPool[0];
    // The values follow the order of the fields: place, radius, kind, sprite, alive, age, frame,
    // the two speeds, mirrored and fed. A new or moved field in Fish would shift them without an
    // error wherever the types still fit.
    f = Fish{123, 456, 5, c.kind, 999, c.alive, 10, 2, 0.5f, 0.25f, 1, c.fed};
    growFish();
    EXPECT_EQ(f.sprite, c.wantSprite);
    EXPECT_EQ(f.radius, c.wantRadius);
    EXPECT_EQ(f.vx, c.wantVx);
    EXPECT_EQ(f.vy, c.wantVy);
    EXPECT_EQ(f.mirrored, c.wantMirrored);
    EXPECT_EQ(f.age, c.wantAge);
    EXPECT_EQ(f.fed, c.wantFed);
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.x, 123);
    EXPECT_EQ(f.y, 456);
    EXPECT_EQ(f.frame, 2);
  }
}

TEST_F(FishSchoolTest, EveryLiveSharkHumsOnEveryTick) {
  startQuietRound();
  placeStill(0, Shark, 100, 300);
  placeStill(3, Shark, 300, 300);
  placeStill(5, Tuna, 500, 300);
  placeStill(8, Shark, 700, 300);
  placeStill(9, Shark + 1, 700, 500); // no longer counts as a shark
  for (int t = 0; t < 3; ++t) {
    tick();
    // The sharks in slots 0, 3 and 8 count; the tuna and the kind past shark do not. The number
    // stays 3 on each tick instead of growing to 6 and 9, so it covers a single tick's calls.
    EXPECT_EQ(playsOf(assets.sharkSound), 3) << "tick " << t;
  }
  for (const Call &c : calls(CallKind::Play)) {
    if (c.handle == assets.sharkSound) {
      EXPECT_EQ(c.x, int(platform::PlayMode::Background)); // the recorded mode
      EXPECT_EQ(c.y, 1); // and from-the-start flag
    }
  }
  // Ending the three sharks leaves the tuna and the kind past shark alive, and neither may make
  // the sound.
  game.fishPool[0].alive = 0;
  game.fishPool[3].alive = 0;
  game.fishPool[8].alive = 0;
  tick();
  EXPECT_EQ(playsOf(assets.sharkSound), 0);
}

struct PreyCase {
  const char *what;
  std::int32_t kind;
  std::int32_t x;
  std::int32_t y;
  bool eaten;
};

TEST_F(FishSchoolTest, SharksEatWhatTouchesThemButNoShark) {
  // The shark is at (100, 300) with radius 15.
  const PreyCase cases[] = {
      {"young fish at 15 + 8", YoungFish, 123, 300, true},
      {"young fish one beyond", YoungFish, 124, 300, false},
      {"tuna at 15 + 11", Tuna, 100, 274, true},
      {"tuna one beyond", Tuna, 100, 273, false},
      {"egg on the diagonal at 20", Egg, 88, 316, true},
      {"egg on the diagonal beyond", Egg, 88, 317, false},
      {"kind 5 at 30", Shark + 1, 70, 300, true},
      {"shark at 0", Shark, 100, 300, false},
  };
  // A shark reaches as far as both radii together, the limit included. For the egg that is 15 + 5
  // = 20: at (88, 316) it is 12 and 16 away, and 144 + 256 = 400 is just 20 squared, while one
  // further down gives 144 + 289 = 433 and is out of reach.
  for (const PreyCase &c : cases) {
    // Each case runs with the shark before its prey in the pool and then after it, so the result
    // cannot depend on the order in which the slots are visited.
    for (int sharkSlot : {0, 1}) {
      SCOPED_TRACE(testing::Message()
                   << c.what << ", shark in slot " << sharkSlot);
      emptyPool();
      placeFish(sharkSlot, Shark, 100, 300);
      Fish &prey = placeFish(1 - sharkSlot, c.kind, c.x, c.y);
      sharksEat();
      EXPECT_EQ(prey.alive, c.eaten ? 0 : 1);
      EXPECT_EQ(game.fishPool[sharkSlot].alive, 1);
      // Being eaten clears alive and leaves the kind as it was.
      EXPECT_EQ(prey.kind, c.kind);
    }
  }
}

TEST_F(FishSchoolTest, DeadSharkEatsNothing) {
  // Both fish stand on the same spot, so nothing but the shark's being dead can spare the prey.
  placeFish(0, Shark, 100, 300).alive = 0;
  Fish &prey = placeFish(1, YoungFish, 100, 300);
  sharksEat();
  EXPECT_EQ(prey.alive, 1);
}

struct LayCase {
  std::int32_t sharkX;
  bool eggEaten;
};

TEST_F(FishSchoolTest, EggLaidBesideASharkIsEatenInTheSameTick) {
  // The shark is close enough to eat the tuna (26) in both cases; only the
  // nearer one reaches the new egg (20).
  for (const LayCase &c : {LayCase{320, true}, LayCase{321, false}}) {
    SCOPED_TRACE(testing::Message() << "shark at x " << c.sharkX);
    startQuietRound();
    // Growth within the tick brings the age to 350 before laying is checked, so the tuna lays in
    // that tick and is eaten later in the same one.
    placeStill(0, Tuna, 300, 300).age = 349;
    placeStill(1, Shark, c.sharkX, 300);
    tick();
    // Slots 0 and 1 are taken when the egg is laid, so it goes to slot 2. Its kind and place can
    // still be read there after it has been eaten.
    const Fish &egg = game.fishPool[2];
    EXPECT_EQ(egg.kind, Egg);
    EXPECT_EQ(egg.x, 300);
    EXPECT_EQ(game.fishPool[0].alive, 0);
    EXPECT_EQ(egg.alive, c.eggEaten ? 0 : 1);
    const std::vector<Call> eggDraws = drawsOf(kEggBase, 4);
    if (c.eggEaten) {
      EXPECT_TRUE(eggDraws.empty());
    } else {
      // A new egg shows frame 1 from its first drawing, where it was laid.
      ASSERT_EQ(eggDraws.size(), 1u);
      EXPECT_EQ(eggDraws[0].handle, assets.eggTiles[1]);
      EXPECT_EQ(eggDraws[0].x, 300);
      EXPECT_EQ(eggDraws[0].y, 300);
    }
  }
}

TEST_F(FishSchoolTest, TunaLaysOnlyAtMultiplesOf350) {
  // The ages are set directly and growFish is not called, so layEggs sees exactly these numbers.
  placeStill(0, Tuna, 300, 300).age = 350;
  placeStill(1, YoungFish, 400, 300).age = 350;
  placeStill(2, Tuna, 500, 300).age = 351;
  placeStill(3, Tuna, 600, 300).age = 700;
  layEggs();
  // Four fish and two eggs: the tunas aged 350 and 700 lay, in pool order, while the one at 351
  // and the young fish do not. The eggs take the free slots 4 and 5.
  EXPECT_EQ(liveFish(), 6);
  EXPECT_EQ(game.fishPool[4].x, 300);
  EXPECT_EQ(game.fishPool[5].x, 600);
}

// Frame drawn per age, from the first drawing of an egg released at the start
// of a tick (age 1 when first drawn): the two animation steps per tick make
// the cycle uneven, and it repeats every 48 ticks.
constexpr char kReleasedEggFrames[] =
    "000000111112333333000001222222333330111111222223";

TEST_F(FishSchoolTest, ReleasedEggAnimatesUnevenly) {
  startQuietRound();
  tick({KeyP});
  const Fish &egg = game.fishPool[0];
  ASSERT_EQ(egg.alive, 1);
  // Ages 1 to 97 cover the cycle twice and then its first frame again. In each 12 ticks the frame
  // steps three times, so 48 ticks make 12 steps, a whole number of rounds through the four
  // frames.
  for (int age = 1; age <= 97; ++age) {
    // The tick that released the egg has already drawn it at age 1, so the first pass must not run
    // another.
    if (age > 1)
      tick();
    ASSERT_EQ(egg.age, age);
    EXPECT_EQ(drawnEggFrame(), kReleasedEggFrames[(age - 1) % 48] - '0')
        << "age " << age;
  }
}

TEST_F(FishSchoolTest, LaidEggAnimatesFromFrameOne) {
  startQuietRound();
  placeStill(0, Tuna, 300, 300).age = 349;
  // A laid egg is first drawn at age 0, where both steps fall due, one before the drawing and one
  // after it. It shows frame 1 at once and frame 2 at age 1, where a released egg still shows 0,
  // and it stays two frames ahead from then on.
  const std::string want = "1222222333330111111";
  for (int age = 0; age < static_cast<int>(want.size()); ++age) {
    tick();
    ASSERT_EQ(game.fishPool[1].alive, 1);
    EXPECT_EQ(drawnEggFrame(), want[age] - '0') << "age " << age;
  }
}

TEST_F(FishSchoolTest, DrawingSkipsFreeSlotsAndHonoursTheFlip) {
  placeFish(0, Egg, 10, 20).sprite = 901;
  placeFish(1, Tuna, 30, 40).alive = 0;
  Fish &shark = placeFish(2, Shark, 50, 60);
  shark.sprite = 903;
  shark.mirrored = 1;
  drawFish();
  const std::vector<Call> draws = calls(CallKind::Centred);
  // The dead tuna in slot 1 is passed over, so the second call belongs to slot 2. The calls follow
  // the order of the slots, and each uses the sprite stored in the fish.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].handle, 901);
  EXPECT_EQ(draws[0].x, 10);
  EXPECT_EQ(draws[0].y, 20);
  EXPECT_EQ(draws[0].mirrored, 0);
  EXPECT_EQ(draws[1].handle, 903);
  EXPECT_EQ(draws[1].x, 50);
  EXPECT_EQ(draws[1].y, 60);
  EXPECT_EQ(draws[1].mirrored, 1);
}

TEST_F(FishSchoolTest, OOnASharkMakesAFishThatNeitherAgesNorTakesAForm) {
  startQuietRound();
  Fish &f = placeStill(0, Shark, 400, 300);
  f.age = 12; // a multiple of both periods, so its frame steps twice a tick
  f.frame = 2;
  f.sprite = assets.sharkTiles[2];

  tick({KeyO});
  tick({KeyO}); // held: acts once
  EXPECT_EQ(f.kind, Shark + 1);
  EXPECT_EQ(f.fed, 1);
  EXPECT_EQ(f.age, 12);
  EXPECT_EQ(f.frame, 2); // 3, 0, 1, 2
  EXPECT_EQ(f.sprite, assets.sharkTiles[2]);
  EXPECT_EQ(playsOf(assets.sharkSound), 0);

  // A tick without the key lets it go, so the O after it counts as a new press and raises the kind
  // once more.
  tick();
  tick({KeyO});
  EXPECT_EQ(f.kind, Shark + 2);

  // Food no longer changes it, and a shark eats it.
  game.foodRing[0] = FoodPellet{1, 400, 300, 7, 10};
  // The pellet lies right on the fish and is used up, but the kind stays the same.
  feedFish();
  EXPECT_EQ(game.foodRing[0].active, 0);
  EXPECT_EQ(f.kind, Shark + 2);
  // The new shark is 30 below, the sum of two radii of 15, so the fish is just within reach.
  placeStill(1, Shark, 400, 330);
  tick();
  EXPECT_EQ(f.alive, 0);
}

TEST_F(FishSchoolTest, OOnAFreeSlotIsUndoneByTheNextEgg) {
  startQuietRound();
  placeStill(1, Egg, 400, 582);
  tick({KeyO});
  // The slot is free, yet O raises its kind from egg to young fish and marks it fed. Growth skips
  // it because it is not alive, so fed stays set and nothing is drawn.
  EXPECT_EQ(game.fishPool[0].alive, 0);
  EXPECT_EQ(game.fishPool[0].kind, YoungFish);
  EXPECT_EQ(game.fishPool[0].fed, 1);
  EXPECT_TRUE(drawsOf(kYoungBase, 4).empty());

  tick({KeyP});
  EXPECT_EQ(game.fishPool[0].alive, 1);
  // spawnEgg takes this lowest free slot and writes the kind afresh, so the change made by O is
  // gone.
  EXPECT_EQ(game.fishPool[0].kind, Egg);
}

TEST_F(FishSchoolTest, OOnAnEggGrowsItInTheSameTick) {
  startQuietRound();
  placeStill(0, Egg, 400, 582).age = 4;
  tick({KeyO});
  const Fish &f = game.fishPool[0];
  EXPECT_EQ(f.kind, YoungFish);
  // O marks the egg fed and raises its kind before growth runs. Growth then gives it the young
  // fish's radius and speeds and clears the mark, all within the one tick.
  EXPECT_EQ(f.fed, 0);
  EXPECT_EQ(f.radius, 8);
  EXPECT_EQ(f.vx, -3.0f);
  EXPECT_EQ(f.vy, 3.0f);
  EXPECT_EQ(f.x, 400);
  EXPECT_EQ(f.y, 570); // moved as a young fish with the egg's speeds
  const std::vector<Call> draws = drawsOf(kYoungBase, 4);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].handle, assets.youngFishTiles[0]);
}

} // namespace
} // namespace seahaul_test
