// A process killed while it saves a new best must leave "HiScore.dat" holding
// the old best or the new one, four bytes, never anything else.
#include "core/game_state.h"
#include "shell/hiscore_file.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(HiScoreKill, FileIsAlwaysOldOrNewBest) {
  const support::ScratchFolder folder;
  ASSERT_TRUE(saveHiScore(1111));

  std::mt19937 random(7);
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves the two values in turn, as fast as it can, until killed.
      for (std::int32_t i = 0;; ++i)
        (void)saveHiScore(i % 2 == 0 ? 2222 : 1111);
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(200 + random() % 3000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    std::ifstream in("HiScore.dat", std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           {}};
    ASSERT_EQ(bytes.size(), 4u) << "round " << round;
    const std::int32_t value =
        bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
    ASSERT_TRUE(value == 1111 || value == 2222)
        << "round " << round << ": " << value;
  }
  // A kill between a save's first write and its rename leaves that save's
  // temporary file; the next start clears them all away.
  loadHiScore();
  EXPECT_TRUE(game.hiScore == 1111 || game.hiScore == 2222) << game.hiScore;
  for (const auto &entry : std::filesystem::directory_iterator("."))
    EXPECT_EQ(entry.path().filename(), "HiScore.dat");
}

} // namespace
