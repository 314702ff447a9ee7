/*
 * Checks the title menu tick by tick: which entry is selected, where the cursor is drawn, and
 * which scene Z leads to. A table of single ticks covers moves, limits and keys pressed together.
 * The tests after it run several ticks in a row, because a key acts once per press and must be
 * seen released before it acts again, even when the scene changes in between.
 */
#include "shell_fixture.h"

#include "shell/title.h"

namespace {

struct MenuCase {
  const char *name;
  int from;
  bool up, down, z;
  int selection; // after the tick
  int scene;     // after the tick
  int cursorRow; // where the tick's picture shows the cursor
};

class TitleMenuTest : public ShellTest,
                      public ::testing::WithParamInterface<MenuCase> {};

TEST_P(TitleMenuTest, MovesAndConfirms) {
  const MenuCase &c = GetParam();
  startGame();
  support::useStandInAssets();
  game.menuSelection = c.from;
  std::vector<int> keys;
  if (c.up)
    keys.push_back(KeyUp);
  if (c.down)
    keys.push_back(KeyDown);
  if (c.z)
    keys.push_back(KeyZ);
  // All keys go up first, so only the keys of this case are down in the tick.
  for (int k = 0; k < platform::kKeyCount; ++k)
    platform::headless::setKey(k, false);
  for (int k : keys)
    platform::headless::setKey(k, true);
  platform::headless::clearCalls();
  ASSERT_TRUE(runTick());

  EXPECT_EQ(game.menuSelection, c.selection);
  EXPECT_EQ(game.scene, c.scene);
  const auto at = calls(platform::headless::CallKind::At);
  ASSERT_EQ(at.size(), 5u);
  EXPECT_EQ(at[4].handle, assets.cursorImage);
  EXPECT_EQ(at[4].x, 230);
  // The picture shows the selection from before this tick's keys: Down from 0 gives selection 1,
  // yet the cursor is still at 370. Entries 0, 1 and 2 sit at 370, 420 and 470.
  EXPECT_EQ(at[4].y, c.cursorRow);
  EXPECT_EQ(playsOf(assets.confirmSound), c.z ? 1 : 0);
}

// With both arrows down, Up acts before Down and the selection stops at 0 and 2: 0 stays 0 and
// then becomes 1, while 2 becomes 1 and then 2 again. Z comes last, so it confirms the entry just
// moved to.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleMenuTest,
    ::testing::Values(
        MenuCase{"DownFromStart", 0, false, true, false, 1, SceneTitle, 370},
        MenuCase{"UpOnStart", 0, true, false, false, 0, SceneTitle, 370},
        MenuCase{"DownOnExit", 2, false, true, false, 2, SceneTitle, 470},
        MenuCase{"BothFromStart", 0, true, true, false, 1, SceneTitle, 370},
        MenuCase{"BothFromHighscore", 1, true, true, false, 1, SceneTitle, 420},
        MenuCase{"BothFromExit", 2, true, true, false, 2, SceneTitle, 470},
        MenuCase{"ZOnStart", 0, false, false, true, 0, SceneRoundStart, 370},
        MenuCase{"ZOnHighscore", 1, false, false, true, 1, SceneResult, 420},
        MenuCase{"DownAndZConfirmsTheNewEntry", 0, false, true, true, 1,
                 SceneResult, 370}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ShellTest, HeldArrowMovesOncePerPress) {
  startGame();
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(tick({KeyDown}));
  // The first tick moved 0 to 1; the four after it saw the same press held.
  EXPECT_EQ(game.menuSelection, 1);
  ASSERT_TRUE(tick());
  ASSERT_TRUE(tick({KeyDown}));
  EXPECT_EQ(game.menuSelection, 2);
}

TEST_F(ShellTest, TitleMusicIsAskedForWhileItDoesNotPlay) {
  startGame();
  support::useStandInAssets(); // names no loaded sound: never "playing"
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(tick());
    // tick() clears the calls each time, so this is one new request per tick, not one in total.
    EXPECT_EQ(playsOf(assets.titleMusic), 1);
  }
}

TEST_F(ShellTest, CursorIsRememberedAcrossVisits) {
  startGame();
  ASSERT_TRUE(tick({KeyDown}));
  ASSERT_TRUE(tick({KeyZ})); // Highscore
  EXPECT_EQ(game.scene, SceneResult);
  ASSERT_TRUE(tick({KeyZ})); // same press: does not leave
  EXPECT_EQ(game.scene, SceneResult);
  ASSERT_TRUE(tick());
  ASSERT_TRUE(tick({KeyZ})); // fresh press leaves
  EXPECT_EQ(game.scene, SceneTitle);
  ASSERT_TRUE(tick({KeyZ})); // still held: confirms nothing
  EXPECT_EQ(game.scene, SceneTitle);
  EXPECT_EQ(game.menuSelection, 1);
}

} // namespace
