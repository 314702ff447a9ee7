#include "shell_fixture.h"

#include "fisher/player.h"
#include "sea/fish.h"
#include "sea/play_tick.h"
#include "shell/title.h"

using platform::headless::CallKind;
using support::kEggBase;
using support::kPlayerBase;

namespace {

class FrameLoopTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    startGame();
    support::useStandInAssets();
  }
};

TEST_F(FrameLoopTest, EveryOrdinaryTickPresentsTwice) {
  ASSERT_TRUE(tick());
  EXPECT_EQ(platform::headless::presentCount(), 2);
  ASSERT_TRUE(tick({KeyZ})); // Start
  EXPECT_EQ(platform::headless::presentCount(), 2);
  ASSERT_TRUE(tick()); // round start
  EXPECT_EQ(platform::headless::presentCount(), 2);
  ASSERT_TRUE(tick()); // first play tick: the READY wave
  EXPECT_EQ(platform::headless::presentCount(), 101);
  ASSERT_TRUE(tick());
  EXPECT_EQ(platform::headless::presentCount(), 2);
}

TEST_F(FrameLoopTest, HoldCountersCountConsecutiveTicksAndDropToZero) {
  const int expected[] = {1, 2, 3};
  for (int want : expected) {
    ASSERT_TRUE(tick({KeyW}));
    EXPECT_EQ(game.input.keyHoldCounters[KeyW], want);
  }
  ASSERT_TRUE(tick());
  EXPECT_EQ(game.input.keyHoldCounters[KeyW], 0);
  ASSERT_TRUE(tick({KeyW}));
  EXPECT_EQ(game.input.keyHoldCounters[KeyW], 1);
}

TEST_F(FrameLoopTest, StartPassesThroughOneBlackTickIntoPlay) {
  ASSERT_TRUE(tick({KeyZ}));
  EXPECT_EQ(game.scene, SceneRoundStart);
  EXPECT_EQ(playsOf(assets.confirmSound), 1);

  ASSERT_TRUE(tick());
  EXPECT_EQ(game.scene, ScenePlay);
  // The round start draws nothing: the picture is the cleared buffer.
  EXPECT_EQ(calls(CallKind::At).size(), 0u);
  EXPECT_EQ(calls(CallKind::Text).size(), 0u);
  EXPECT_EQ(calls(CallKind::Stop).size(), 1u);
  EXPECT_EQ(calls(CallKind::Stop)[0].handle, assets.titleMusic);
  EXPECT_EQ(game.roundClock, 0);
  EXPECT_EQ(game.readyPending, 1);
  EXPECT_EQ(game.player.x, 400);

  ASSERT_TRUE(tick());
  EXPECT_EQ(game.readyPending, 0);
  int eggs = 0;
  for (const Fish &f : game.fishPool)
    eggs += f.alive;
  EXPECT_EQ(eggs, 10);
}

TEST_F(FrameLoopTest, TimeUpShowsOneBlackTickBeforeTheResult) {
  ASSERT_TRUE(tick({KeyZ}));
  ASSERT_TRUE(tick());
  game.roundClock = kRoundTicks; // jump to the last play tick
  game.readyPending = 0;
  spawnEgg(400, 580);
  ASSERT_TRUE(tick());
  EXPECT_EQ(game.scene, SceneRoundEnd);
  EXPECT_EQ(playsOf(assets.whistleSound), 1);
  ASSERT_TRUE(tick()); // round end: black
  EXPECT_EQ(calls(CallKind::At).size(), 0u);
  EXPECT_EQ(game.scene, SceneResult);
  ASSERT_TRUE(tick());
  EXPECT_EQ(game.scene, SceneResult);
}

TEST_F(FrameLoopTest, EmptySeaShowsTwoBlackTicksBeforeTheResult) {
  ASSERT_TRUE(tick({KeyZ}));
  ASSERT_TRUE(tick());
  ASSERT_TRUE(tick()); // READY: ten eggs
  for (Fish &f : game.fishPool)
    f.alive = 0;
  ASSERT_TRUE(tick());
  EXPECT_EQ(game.scene, SceneAllGone);
  for (int black = 0; black < 2; ++black) {
    ASSERT_TRUE(tick());
    EXPECT_EQ(calls(CallKind::At).size(), 0u);
  }
  EXPECT_EQ(game.scene, SceneResult);
}

TEST_F(FrameLoopTest, ShortcutKeysActAfterTheSceneStep) {
  // G on the title: this tick still draws the title, play comes next.
  ASSERT_TRUE(tick({KeyG}));
  EXPECT_EQ(game.scene, ScenePlay);
  ASSERT_EQ(calls(CallKind::At).size(), 5u);
  EXPECT_EQ(calls(CallKind::At)[0].handle, assets.titleImage);

  // Escape wins over G on the same tick.
  ASSERT_TRUE(tick({KeyG, KeyEscape}));
  EXPECT_EQ(game.scene, SceneTitle);
}

TEST_F(FrameLoopTest, GAtProgramStartPlaysOnProgramStartState) {
  ASSERT_TRUE(tick({KeyG}));
  ASSERT_TRUE(tick());
  // No round start ran: READY still fires (its flag starts at 1), the fisher
  // has no speed, and nobody stopped the title music.
  EXPECT_EQ(game.readyPending, 0);
  EXPECT_EQ(platform::headless::presentCount(), 101);
  EXPECT_EQ(game.player.speed, 0);
  EXPECT_EQ(calls(CallKind::Stop).size(), 0u);
  ASSERT_TRUE(tick({KeyRight}));
  EXPECT_EQ(game.player.x, 0);
}

TEST_F(FrameLoopTest, GHeldOnTheLastTickKeepsTheRoundGoing) {
  ASSERT_TRUE(tick({KeyZ}));
  ASSERT_TRUE(tick());
  game.roundClock = kRoundTicks;
  game.readyPending = 0;
  spawnEgg(400, 580);
  ASSERT_TRUE(tick({KeyG}));
  EXPECT_EQ(game.scene, ScenePlay);
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(tick());
  EXPECT_EQ(game.scene, ScenePlay); // past the limit only an empty sea ends it
}

TEST_F(FrameLoopTest, EscapeDuringPlayLeavesWithoutRoundEnd) {
  ASSERT_TRUE(tick({KeyZ}));
  ASSERT_TRUE(tick());
  ASSERT_TRUE(tick());
  ASSERT_TRUE(tick({KeyEscape}));
  EXPECT_EQ(game.scene, SceneTitle);
  ASSERT_TRUE(tick());
  // Title music again; the play music was never stopped.
  EXPECT_EQ(calls(CallKind::Stop).size(), 0u);
  EXPECT_EQ(playsOf(assets.titleMusic), 1);
}

TEST_F(FrameLoopTest, ExitEndsTheLoopAtTheNextPresentation) {
  ASSERT_TRUE(tick({KeyDown}));
  ASSERT_TRUE(tick());
  ASSERT_TRUE(tick({KeyDown}));
  ASSERT_TRUE(tick());
  ASSERT_EQ(game.menuSelection, 2);
  // The Exit tick itself runs to its end against the ended library.
  ASSERT_TRUE(tick({KeyZ, KeyG, KeyEscape}));
  EXPECT_EQ(platform::headless::presentCount(), 2);
  EXPECT_EQ(game.scene, SceneTitle); // the shortcut queries answer "up" now
  EXPECT_FALSE(tick());
  endGame(); // a second end is harmless
}

TEST_F(FrameLoopTest, ClosingTheWindowEndsTheLoopBeforeAnythingIsDrawn) {
  ASSERT_TRUE(tick());
  platform::headless::closeWindowAtNextMessages();
  EXPECT_FALSE(tick());
  EXPECT_EQ(platform::headless::presentCount(), 1);
  EXPECT_EQ(platform::headless::callCount(), 0);
}

TEST_F(FrameLoopTest, ClosingDuringReadyEndsTheLoopOnlyAfterTheWave) {
  ASSERT_TRUE(tick({KeyZ}));
  ASSERT_TRUE(tick());
  ASSERT_TRUE(tick()); // the wave handles no messages
  EXPECT_EQ(platform::headless::presentCount(), 101);
  platform::headless::closeWindowAtNextMessages();
  EXPECT_FALSE(tick());
}

TEST_F(FrameLoopTest, UnknownSceneDoesNothing) {
  game.scene = 5;
  ASSERT_TRUE(tick({KeyZ}));
  EXPECT_EQ(game.scene, 5);
  EXPECT_EQ(platform::headless::callCount(), 0);
}

TEST(FrameLoopStart, AFailedStartEndsWithoutATick) {
  platform::headless::resetForTest();
  resetGameState();
  // Ending before the loop makes every later call fail, as a failed start
  // does: the first presentation reports it and nothing runs.
  startGame();
  platform::endLibrary();
  EXPECT_FALSE(runTick());
  EXPECT_EQ(game.scene, SceneTitle);
  platform::headless::resetForTest();
}

// The round start and the READY wave as the frame loop runs them.
class PlayTickTest : public FrameLoopTest {
protected:
  void SetUp() override {
    FrameLoopTest::SetUp();
    platform::seedRandom(game.random, 1);
  }

  static int liveFish() {
    int n = 0;
    for (const Fish &f : game.fishPool)
      n += f.alive == 1 ? 1 : 0;
    return n;
  }
};

TEST_F(PlayTickTest, ReadyTickHoldsThePictureAndReleasesTenEggs) {
  game.scene = SceneRoundStart;
  ASSERT_TRUE(runTick());
  ASSERT_EQ(game.scene, ScenePlay);
  platform::headless::resetPresentCount();
  platform::headless::clearCalls();
  ASSERT_TRUE(runTick());

  EXPECT_EQ(platform::headless::presentCount(), 101);
  EXPECT_EQ(game.readyPending, 0);
  EXPECT_EQ(game.roundClock, 1);
  EXPECT_EQ(game.scene, ScenePlay);
  ASSERT_FALSE(texts().empty());
  EXPECT_EQ(texts()[0], "TIME: 0 / 90");

  const std::vector<Call> ready = calls(CallKind::FontText);
  ASSERT_EQ(ready.size(), 100u);
  for (const Call &c : ready) {
    EXPECT_STREQ(c.text, "R E A D Y");
    EXPECT_EQ(c.x, 300);
    EXPECT_EQ(c.y, 300);
    EXPECT_EQ(c.handle, assets.readyFont);
  }

  // The held picture is the sea and the fisher side; the eggs come after.
  const auto isReady = [](const Call &c) {
    return c.kind == CallKind::FontText;
  };
  const auto isEgg = [](const Call &c) {
    return c.kind == CallKind::Centred && c.handle >= kEggBase &&
           c.handle < kEggBase + 4;
  };
  const auto isPlayer = [](const Call &c) {
    return c.kind == CallKind::Centred && c.handle >= kPlayerBase &&
           c.handle < kPlayerBase + 12;
  };
  const auto isBack = [](const Call &c) {
    return c.kind == CallKind::At && c.handle == assets.backImage;
  };
  EXPECT_LT(firstCall(isBack), firstCall(isReady));
  EXPECT_LT(firstCall(isPlayer), firstCall(isReady));
  EXPECT_LT(lastCall(isReady), firstCall(isEgg));
  EXPECT_EQ(drawsOf(kEggBase, 4).size(), 10u);

  ASSERT_EQ(liveFish(), 10);
  for (int i = 0; i < 10; ++i) {
    const Fish &egg = game.fishPool[i];
    EXPECT_EQ(egg.kind, Egg);
    EXPECT_GE(egg.x, 100);
    EXPECT_LE(egg.x, 700);
    EXPECT_EQ(egg.y, 582);
    EXPECT_EQ(egg.vy, 0.0f);
  }

  platform::headless::resetPresentCount();
  platform::headless::clearCalls();
  ASSERT_TRUE(runTick());
  EXPECT_EQ(platform::headless::presentCount(), 2);
  EXPECT_TRUE(calls(CallKind::FontText).empty());
  EXPECT_EQ(liveFish(), 10);
}

} // namespace
