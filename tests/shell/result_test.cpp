/*
 * Drives the end of a round on the headless platform and checks the three lines the result scene
 * draws against the best held in memory and in "HiScore.dat". A test may first put a file in the
 * scratch folder and load it; finishRound() then carries a score from round end to the first
 * result picture. Only a score strictly above the old best counts as new, and the Highscore entry
 * of the title menu follows the same rule.
 */
#include "shell_fixture.h"

#include "fisher/player.h"
#include "shell/hiscore_file.h"
#include "shell/result.h"
#include "shell/round.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

const std::string kNewBest = "ハイスコアこーしんっ！！";
const std::string kNoNewBest = "ハイスコアならず。がんばれ！";

class RoundEndTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    startGame();
    support::useStandInAssets();
  }
  // Round end, then one result tick; the three lines it drew.
  std::vector<std::string> finishRound(std::int32_t points) {
    game.score = points;
    game.scene = SceneRoundEnd;
    EXPECT_TRUE(tick());
    EXPECT_EQ(game.scene, SceneResult);
    // tick() clears the recorded calls before it runs, so this one Stop belongs to the round-end
    // tick alone.
    EXPECT_EQ(calls(platform::headless::CallKind::Stop).size(), 1u);
    EXPECT_TRUE(tick());
    return texts();
  }
};

TEST_F(RoundEndTest, FirstRoundWithPointsCreatesTheFile) {
  const auto lines = finishRound(8100);
  EXPECT_EQ(readBytes("HiScore.dat"), le(8100));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "あなたのスコア　8100");
  EXPECT_EQ(lines[1], "ハイスコア　8100");
  EXPECT_EQ(lines[2], kNewBest);
  EXPECT_EQ(playsOf(assets.applauseSound), 1);
  // The verdict stays for the whole visit.
  ASSERT_TRUE(tick());
  // The best is already 8100 by now, so comparing again on this tick would give a tie; the verdict
  // of the first tick has to be kept.
  EXPECT_EQ(texts()[2], kNewBest);
}

TEST_F(RoundEndTest, ZeroPointsCreateNothing) {
  finishRound(0);
  EXPECT_FALSE(std::filesystem::exists("HiScore.dat"));
}

TEST_F(RoundEndTest, ATieIsNoNewBestAndLeavesTheFileAlone) {
  writeBytes("HiScore.dat", le(500));
  loadHiScore();
  const auto lines = finishRound(500);
  EXPECT_EQ(lines[2], kNoNewBest);
  EXPECT_EQ(readBytes("HiScore.dat"), le(500));
}

TEST_F(RoundEndTest, NegativeBestIsBeatenByZeroAndShownSigned) {
  writeBytes("HiScore.dat", le(-20));
  loadHiScore();
  // The Highscore view before any round already calls 0 a new best.
  ASSERT_TRUE(tick({KeyDown}));
  ASSERT_TRUE(tick({KeyZ}));
  // The tick that confirms with Z still draws the title; the result lines appear one tick later.
  ASSERT_TRUE(tick());
  ASSERT_EQ(texts().size(), 3u);
  EXPECT_EQ(texts()[1], "ハイスコア　-20");
  EXPECT_EQ(texts()[2], kNewBest);
  const auto lines = finishRound(0);
  EXPECT_EQ(lines[2], kNewBest);
  EXPECT_EQ(readBytes("HiScore.dat"), le(0));
}

TEST_F(RoundEndTest, HighscoreViewAfterABestShowsNoNewBest) {
  finishRound(1600);
  ASSERT_TRUE(tick({KeyZ}));
  // Releases Z, so that the Z further down counts as a fresh press.
  ASSERT_TRUE(tick());
  EXPECT_EQ(game.scene, SceneTitle);
  ASSERT_TRUE(tick({KeyDown}));
  ASSERT_TRUE(tick({KeyZ}));
  ASSERT_TRUE(tick());
  ASSERT_EQ(texts().size(), 3u);
  EXPECT_EQ(texts()[0], "あなたのスコア　1600");
  EXPECT_EQ(texts()[1], "ハイスコア　1600");
  EXPECT_EQ(texts()[2], kNoNewBest);
}

TEST_F(RoundEndTest, BestSurvivesARestart) {
  finishRound(25600);
  resetGameState();
  // The reset drops the state in memory, so 25600 has to come back from the file.
  loadHiScore();
  EXPECT_EQ(game.hiScore, 25600);
}

// A best that cannot be written stays in memory and the old file survives
// whole: never an empty or half-written "HiScore.dat".
TEST_F(RoundEndTest, UnwritableSaveKeepsOldFileAndNewBestInMemory) {
  writeBytes("kept.dat", le(100));
  std::filesystem::create_symlink("kept.dat", "HiScore.dat"); // not replaced
  loadHiScore();
  EXPECT_EQ(game.hiScore, 100);
  const auto lines = finishRound(200);
  EXPECT_EQ(game.hiScore, 200);
  EXPECT_EQ(lines[1], "ハイスコア　200");
  EXPECT_EQ(lines[2], kNewBest);
  EXPECT_TRUE(std::filesystem::is_symlink("HiScore.dat"));
  EXPECT_EQ(readBytes("kept.dat"), le(100));
}

TEST_F(RoundEndTest, ADirectoryNamedLikeTheFileIsLeftAlone) {
  std::filesystem::create_directory("HiScore.dat");
  finishRound(100);
  EXPECT_EQ(game.hiScore, 100);
  EXPECT_TRUE(std::filesystem::is_directory("HiScore.dat"));
  // A save that cannot take place must not leave a file of this name behind.
  EXPECT_FALSE(std::filesystem::exists("HiScore.dat.new"));
}

} // namespace
