#include "shell_fixture.h"

#include "fisher/player.h"
#include "shell/result.h"
#include "shell/round.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

const std::string kNewBest = "ハイスコアこーしんっ！！";
const std::string kNoNewBest = "ハイスコアならず。がんばれ！";

void writeBytes(const char *path, std::vector<unsigned char> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> readBytes(const char *path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<unsigned char> le(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
          static_cast<unsigned char>(u >> 16),
          static_cast<unsigned char>(u >> 24)};
}

struct LoadCase {
  const char *name;
  std::vector<unsigned char> bytes;
  std::int32_t expected;
};

class HiScoreLoadTest : public ShellTest,
                        public ::testing::WithParamInterface<LoadCase> {};

TEST_P(HiScoreLoadTest, ReadsWhatTheFileHolds) {
  writeBytes("HiScore.dat", GetParam().bytes);
  hiScore = 12345;
  loadHiScore();
  EXPECT_EQ(hiScore, GetParam().expected);
  // Reading never changes the file.
  EXPECT_EQ(readBytes("HiScore.dat"), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HiScoreLoadTest,
    ::testing::Values(LoadCase{"Empty", {}, 0}, LoadCase{"OneByte", {0x2a}, 42},
                      LoadCase{"ThreeBytes", {0x01, 0x02, 0x03}, 0x030201},
                      LoadCase{"Exact", {0x78, 0x56, 0x34, 0x12}, 0x12345678},
                      LoadCase{"Longer", {0x10, 0, 0, 0, 0xff, 0xff}, 16},
                      LoadCase{"Negative", {0xff, 0xff, 0xff, 0xff}, -1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ShellTest, MissingOrDirectoryHiScoreReadsAsZero) {
  hiScore = 7;
  loadHiScore();
  EXPECT_EQ(hiScore, 0);
  std::filesystem::create_directory("HiScore.dat");
  hiScore = 7;
  loadHiScore();
  EXPECT_EQ(hiScore, 0);
}

class RoundEndTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    startGame();
    assets.playMusic = 9401;
    assets.applauseSound = 9402;
  }
  // Round end, then one result tick; the three lines it drew.
  std::vector<std::string> finishRound(std::int32_t points) {
    score = points;
    Scene = SceneRoundEnd;
    EXPECT_TRUE(tick());
    EXPECT_EQ(Scene, SceneResult);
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
  ASSERT_TRUE(tick());
  EXPECT_EQ(Scene, SceneTitle);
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
  loadHiScore();
  EXPECT_EQ(hiScore, 25600);
}

// A best that cannot be written stays in memory and the old file survives
// whole: never an empty or half-written "HiScore.dat".
TEST_F(RoundEndTest, UnwritableSaveKeepsOldFileAndNewBestInMemory) {
  writeBytes("HiScore.dat", le(100));
  loadHiScore();
  std::filesystem::create_directory("HiScore.dat.new"); // blocks the save
  const auto lines = finishRound(200);
  EXPECT_EQ(hiScore, 200);
  EXPECT_EQ(lines[1], "ハイスコア　200");
  EXPECT_EQ(lines[2], kNewBest);
  EXPECT_EQ(readBytes("HiScore.dat"), le(100));
}

TEST_F(RoundEndTest, ReadOnlyDirectoryKeepsTheBestInMemory) {
  if (geteuid() == 0)
    GTEST_SKIP() << "root writes into read-only directories";
  writeBytes("HiScore.dat", le(100));
  loadHiScore();
  chmod(".", 0555);
  finishRound(300);
  chmod(".", 0755);
  EXPECT_EQ(hiScore, 300);
  EXPECT_EQ(readBytes("HiScore.dat"), le(100));
}

TEST_F(RoundEndTest, ADirectoryNamedLikeTheFileIsLeftAlone) {
  std::filesystem::create_directory("HiScore.dat");
  finishRound(100);
  EXPECT_EQ(hiScore, 100);
  EXPECT_TRUE(std::filesystem::is_directory("HiScore.dat"));
  EXPECT_FALSE(std::filesystem::exists("HiScore.dat.new"));
}

TEST_F(ShellTest, SaveReplacesTheWholeFile) {
  writeBytes("HiScore.dat", {1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_TRUE(saveHiScore(-2));
  EXPECT_EQ(readBytes("HiScore.dat"), le(-2));
}

} // namespace
