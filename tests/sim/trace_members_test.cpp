// The trace's list of the game state's members, held to the records
// themselves and to what a line of the trace shows.
#include "core/assets.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "sea/fish.h"
#include "shell/round.h"
#include "shell/start_up.h"
#include "sim/trace.h"
#include "sim_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace {

using sim::StateMember;

struct Place {
  std::size_t offset;
  std::size_t size;
};

template <class Record, class... Member>
std::vector<Place> placesOf(const Record &record, const Member &...members) {
  const auto *base = reinterpret_cast<const unsigned char *>(&record);
  return {Place{static_cast<std::size_t>(
                    reinterpret_cast<const unsigned char *>(&members) - base),
                sizeof members}...};
}

// Each of these binds every member of its record, in order. A structured
// binding must name all of them, so a member added to a record stops the
// build here until it is named here too; the test below then wants it in the
// trace's list (src/sim/trace.cpp), where it is shown or says why not.
std::vector<Place> declared(const GameState &s) {
  const auto &[scene, previousScene, input, menuSelection, hiScore,
               roundEndFoundNewBest, verdictNewBest, roundClock, readyPending,
               fishPool, player, score, net, foodRing, nextFood, random,
               seaOfTheDay] = s;
  return placesOf(s, scene, previousScene, input, menuSelection, hiScore,
                  roundEndFoundNewBest, verdictNewBest, roundClock,
                  readyPending, fishPool, player, score, net, foodRing,
                  nextFood, random, seaOfTheDay);
}

std::vector<Place> declared(const TickInput &t) {
  const auto &[keySnapshot, keyHoldCounters] = t;
  return placesOf(t, keySnapshot, keyHoldCounters);
}

std::vector<Place> declared(const Fish &f) {
  const auto &[x, y, radius, kind, sprite, alive, age, frame, vx, vy, mirrored,
               fed] = f;
  return placesOf(f, x, y, radius, kind, sprite, alive, age, frame, vx, vy,
                  mirrored, fed);
}

std::vector<Place> declared(const Player &p) {
  const auto &[x, y, speed, sprite, frame, mirrored, walkCounter] = p;
  return placesOf(p, x, y, speed, sprite, frame, mirrored, walkCounter);
}

std::vector<Place> declared(const Net &n) {
  const auto &[state, x, y, speed, reach, sprite, haul] = n;
  return placesOf(n, state, x, y, speed, reach, sprite, haul);
}

std::vector<Place> declared(const FoodPellet &p) {
  const auto &[active, x, y, vy, radius] = p;
  return placesOf(p, active, x, y, vy, radius);
}

void expectListedInPlace(const std::string &record,
                         std::span<const StateMember> listed,
                         const std::vector<Place> &members) {
  SCOPED_TRACE(record);
  ASSERT_EQ(listed.size(), members.size())
      << "the trace's list and the record differ in their members";
  for (std::size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(listed[i].offset, members[i].offset)
        << "member " << i << " is listed as " << listed[i].name;
    EXPECT_EQ(listed[i].size, members[i].size) << listed[i].name;
  }
}

TEST(TraceMembers, TheListHoldsEveryMemberOfEveryRecordInItsPlace) {
  const std::span<const StateMember> top = sim::gameStateMembers();
  expectListedInPlace("GameState", top, declared(game));

  const struct {
    const char *member;
    std::vector<Place> parts;
  } records[] = {
      {"input", declared(game.input)},
      {"fishPool", declared(game.fishPool[0])},
      {"player", declared(game.player)},
      {"net", declared(game.net)},
      {"foodRing", declared(game.foodRing[0])},
  };
  for (const StateMember &m : top) {
    const auto *record = std::find_if(
        std::begin(records), std::end(records),
        [&m](const auto &r) { return std::string(r.member) == m.name; });
    if (record == std::end(records))
      EXPECT_TRUE(m.parts.empty()) << m.name << " is no record";
    else
      expectListedInPlace(m.name, m.parts, record->parts);
  }
}

class TraceLineTest : public simtest::ScratchDirTest {
protected:
  void TearDown() override {
    endGame();
    platform::headless::resetForTest();
    resetGameState();
    ScratchDirTest::TearDown();
  }

  std::string line() {
    std::FILE *out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    EXPECT_TRUE(writer_.writeTick(1, out));
    std::string text = simtest::readWhole(out);
    std::fclose(out);
    return text;
  }

  // Flips the lowest bit of every byte, which changes any value; a second
  // flip puts it back.
  static void flip(std::size_t offset, std::size_t size) {
    auto *bytes = reinterpret_cast<unsigned char *>(&game) + offset;
    for (std::size_t i = 0; i < size; ++i)
      bytes[i] ^= 1;
  }

  // Changes each member (of a record, each part; of an array, the first
  // element's) and sees whether the line changes with it.
  void expectLineFollowsMarks(std::span<const StateMember> members,
                              std::size_t base, bool holderShown,
                              const std::string &holder) {
    for (const StateMember &m : members) {
      const std::string name = holder + m.name;
      const bool shown = holderShown && m.leftOutBecause == nullptr;
      if (!m.parts.empty()) {
        expectLineFollowsMarks(m.parts, base + m.offset, shown, name + ".");
        continue;
      }
      flip(base + m.offset, m.size);
      const bool changed = line() != before_;
      flip(base + m.offset, m.size);
      if (shown)
        EXPECT_TRUE(changed) << name << " is marked shown, but no line shows "
                             << "it: write it in appendState";
      else
        EXPECT_FALSE(changed) << name << " is marked left out ("
                              << (m.leftOutBecause ? m.leftOutBecause : "")
                              << "), but the line shows it";
    }
  }

  sim::TraceWriter writer_{false};
  std::string before_;
};

// A round with one live fish and one falling pellet, every sprite one the
// catalogue names: each shown member then has a place on the line.
TEST_F(TraceLineTest, ALineChangesExactlyWithTheMembersMarkedShown) {
  linkAssets();
  platform::headless::resetForTest();
  resetGameState();
  startGame();
  startRound();
  spawnEgg(300, 400);
  game.foodRing[0].active = 1;
  for (const Handle h :
       {game.player.sprite, game.net.sprite, game.fishPool[0].sprite})
    if (!platform::headless::isLoadedPicture(h))
      GTEST_SKIP() << "Image/ is not in the source tree";
  writer_.learnCatalogue();
  before_ = line();

  expectLineFollowsMarks(sim::gameStateMembers(), 0, true, "");
  EXPECT_EQ(line(), before_) << "a member was not put back";
}

} // namespace
