// The replays of tests/replays, each run by the real seahaul-sim in a folder
// of its own, and the facts of its story checked on the trace.
#include "sim_runner.h"
#include "trace_reader.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using simtest::Json;

bool heard(const Json &line, const std::string &name) {
  for (const Json &s : line.at("sounds"))
    if (simtest::isSound(s, name))
      return true;
  return false;
}

// How often the trace names a sound; only meaningful when its file is there.
int timesPlayed(const std::vector<Json> &lines, const std::string &name) {
  int n = 0;
  for (const Json &line : lines)
    for (const Json &s : line.at("sounds"))
      n += s.is_string() && s == name ? 1 : 0;
  return n;
}

std::vector<std::string> texts(const Json &line) {
  std::vector<std::string> out;
  for (const Json &d : line.at("draws"))
    if (d.at(0).get<std::string>() == "text")
      out.push_back(d.at(4).get<std::string>());
  return out;
}

const Json *fishInSlot(const Json &line, int slot) {
  for (const Json &f : line.at("fish"))
    if (f.at(0).get<std::int64_t>() == slot)
      return &f;
  return nullptr;
}

// The program as a shell command. A sanitised build lists the leak
// suppressions it used on standard error at exit; that is not the program's
// message, so it is turned off.
std::string simCommand(const std::string &args) {
  return "LSAN_OPTIONS=\"print_suppressions=0:${LSAN_OPTIONS:-}\" '" SEAHAUL_SIM
         "' " +
         args;
}

class ReplayTest : public simtest::ScratchDirTest {
protected:
  // Runs the replay with the source tree's pictures and sounds; the trace
  // lines, indexed by tick - 1.
  std::vector<Json> replay(const std::string &name, const std::string &args) {
    if (!fs::exists("Image"))
      linkAssets();
    const std::string script =
        (fs::path(SEAHAUL_SOURCE_DIR) / "tests" / "replays" / name).string();
    const std::string command =
        simCommand(args + " '" + script + "' > trace.jsonl 2> error.txt");
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << command << "\n"
        << simtest::readFile("error.txt");
    EXPECT_EQ(simtest::readFile("error.txt"), "");
    std::vector<Json> lines =
        simtest::readTrace(simtest::readFile("trace.jsonl"));
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i].at("tick").get<std::int64_t>(),
                static_cast<std::int64_t>(i + 1));
    return lines;
  }
};

TEST_F(ReplayTest, RoundToWhistle) {
  const auto lines = replay("round_to_whistle.replay", "--ticks 2710 --draws");
  ASSERT_EQ(lines.size(), 2710u);

  // Start is confirmed on tick 1; tick 2 starts the round and draws nothing.
  EXPECT_EQ(lines.at(0).at("scene").get<std::int64_t>(), 3);
  EXPECT_TRUE(heard(lines.at(0), "confirmSound"));
  EXPECT_EQ(lines.at(1).at("draws").size(), 0u);

  // A tick ran the play scene when the tick before left scene at 1.
  std::vector<std::size_t> play;
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (lines[i - 1].at("scene").get<std::int64_t>() == 1)
      play.push_back(i);
  ASSERT_EQ(play.size(), 2701u);
  EXPECT_EQ(lines[play.front()].at("tick").get<std::int64_t>(), 3);
  EXPECT_EQ(lines[play.back()].at("tick").get<std::int64_t>(), 2703);

  // READY holds the first play tick for 100 pictures and lays ten eggs,
  // which sink two pixels onto the floor in the same tick.
  const Json &ready = lines[play.front()];
  EXPECT_EQ(ready.at("presents").get<std::int64_t>(), 101);
  EXPECT_EQ(ready.at("readyPending").get<std::int64_t>(), 0);
  ASSERT_EQ(ready.at("fish").size(), 10u);
  const bool eggPictures = simtest::inSource("Image/egg2.png");
  for (const Json &egg : ready.at("fish")) {
    EXPECT_EQ(egg.at(1).get<std::int64_t>(), 1);
    EXPECT_GE(egg.at(2).get<std::int64_t>(), 100);
    EXPECT_LE(egg.at(2).get<std::int64_t>(), 700);
    EXPECT_EQ(egg.at(3).get<std::int64_t>(), 582);
    if (eggPictures) {
      EXPECT_EQ(egg.at(11).get<std::string>(), "eggTiles:" + egg.at(6).dump());
    } else {
      EXPECT_TRUE(egg.at(11).is_null());
    }
  }

  // Every other tick presents twice; the clock counts play ticks and shows
  // whole seconds of the value it had when the tick began.
  for (const std::size_t i : play) {
    const Json &line = lines[i];
    if (i != play.front()) {
      EXPECT_EQ(line.at("presents").get<std::int64_t>(), 2);
    }
    const std::int64_t clock = line.at("roundClock").get<std::int64_t>();
    ASSERT_EQ(clock, line.at("tick").get<std::int64_t>() - 2);
    ASSERT_EQ(texts(line).at(0),
              "TIME: " + std::to_string((clock - 1) / 30) + " / 90");
    // Nothing ever moves the eggs off the floor.
    ASSERT_EQ(line.at("fish").size(), 10u);
  }
  EXPECT_EQ(texts(lines[play.front() + 29]).at(0), "TIME: 0 / 90");
  EXPECT_EQ(texts(lines[play.front() + 30]).at(0), "TIME: 1 / 90");
  EXPECT_EQ(texts(lines[play.back()]).at(0), "TIME: 90 / 90");

  // The whistle ends the round on the tick that began at 2700.
  const Json &whistle = lines[play.back()];
  EXPECT_EQ(whistle.at("scene").get<std::int64_t>(), 4);
  EXPECT_EQ(whistle.at("roundClock").get<std::int64_t>(), 2701);
  ASSERT_GE(whistle.at("sounds").size(), 1u);
  EXPECT_TRUE(simtest::isSound(whistle.at("sounds").back(), "whistleSound"));
  if (simtest::inSource(simtest::soundFile("whistleSound"))) {
    EXPECT_EQ(timesPlayed(lines, "whistleSound"), 1);
  }

  // One black tick for the round end, which stops the play music; then the
  // result screen.
  const Json &roundEnd = lines[play.back() + 1];
  EXPECT_EQ(roundEnd.at("scene").get<std::int64_t>(), 2);
  EXPECT_EQ(roundEnd.at("draws").size(), 0u);
  ASSERT_EQ(roundEnd.at("stopped").size(), 1u);
  EXPECT_TRUE(simtest::isSound(roundEnd.at("stopped").at(0), "playMusic"));
  const Json &result = lines[play.back() + 2];
  EXPECT_EQ(result.at("scene").get<std::int64_t>(), 2);
  EXPECT_TRUE(heard(result, "applauseSound"));
  EXPECT_EQ(texts(result),
            (std::vector<std::string>{"あなたのスコア　0", "ハイスコア　0",
                                      "ハイスコアならず。がんばれ！"}));
  EXPECT_FALSE(fs::exists("HiScore.dat"));
}

TEST_F(ReplayTest, FarmAndHaul) {
  const auto lines = replay("farm_and_haul.replay", "--ticks 2710 --draws");
  ASSERT_EQ(lines.size(), 2710u);
  const auto at = [&](int tick) -> const Json & { return lines.at(tick - 1); };

  // Twenty ticks of walking left from 400.
  EXPECT_EQ(at(23).at("player").at("x").get<std::int64_t>(), 300);
  EXPECT_EQ(at(23).at("player").at("mirrored").get<std::int64_t>(), 0);

  // O raises slot 0 a stage a press, and each new form shows at once.
  const int kinds[] = {2, 3, 4};
  const int radii[] = {8, 11, 15};
  for (int press = 0; press < 3; ++press) {
    const Json *slot0 = fishInSlot(at(6 + 2 * press), 0);
    ASSERT_NE(slot0, nullptr);
    EXPECT_EQ((*slot0).at(1).get<std::int64_t>(), kinds[press]);
    EXPECT_EQ((*slot0).at(4).get<std::int64_t>(), radii[press]);
  }
  // The shark hums on every tick it lives.
  for (int tick = 10; tick < 78; ++tick)
    ASSERT_TRUE(heard(at(tick), "sharkSound")) << tick;

  // Each P lays an egg at (300, 400), sunk by two pixels in the same tick.
  for (int press = 0; press < 20; ++press) {
    const int tick = 26 + 2 * press;
    const std::size_t before = at(tick - 1).at("fish").size();
    EXPECT_GE(at(tick).at("fish").size(), before + 1) << tick;
    bool found = false;
    for (const Json &f : at(tick).at("fish"))
      found |= f.at(2).get<std::int64_t>() == 300 &&
               f.at(3).get<std::int64_t>() == 402 &&
               f.at(5).get<std::int64_t>() == 1;
    EXPECT_TRUE(found) << tick;
  }

  // The throw: from the fisher's place at depth 150, sinking 10 a tick.
  const Json &thrown = at(78);
  EXPECT_EQ(thrown.at("net").at("state").get<std::int64_t>(), 1);
  EXPECT_EQ(thrown.at("net").at("x").get<std::int64_t>(), 300);
  EXPECT_EQ(thrown.at("net").at("y").get<std::int64_t>(), 160);
  EXPECT_TRUE(heard(thrown, "throwSound"));

  // Every fish that leaves the sea while the haul grows went into the net.
  std::map<std::int64_t, int> caught; // by kind
  int haul = 0;
  int scoredAt = 0;
  for (int tick = 79; tick <= 300 && scoredAt == 0; ++tick) {
    const Json &line = at(tick);
    const std::int64_t grown =
        line.at("net").at("haul").get<std::int64_t>() -
        at(tick - 1).at("net").at("haul").get<std::int64_t>();
    if (line.at("score").get<std::int64_t>() != 0) {
      scoredAt = tick;
      break;
    }
    if (grown <= 0)
      continue;
    int gone = 0;
    for (const Json &f : at(tick - 1).at("fish"))
      if (fishInSlot(line, static_cast<int>(f.at(0).get<std::int64_t>())) ==
          nullptr) {
        ++gone;
        ++caught[f.at(1).get<std::int64_t>()];
      }
    EXPECT_EQ(gone, grown) << tick;
    haul += gone;
  }
  ASSERT_NE(scoredAt, 0);
  EXPECT_EQ(haul, 21);
  EXPECT_EQ(at(scoredAt - 1).at("net").at("haul").get<std::int64_t>(), haul);
  EXPECT_EQ(caught,
            (std::map<std::int64_t, int>{{1, 18}, {2, 1}, {3, 1}, {4, 1}}));
  const std::int64_t h = haul;
  EXPECT_EQ(at(scoredAt).at("score").get<std::int64_t>(), h * h * h * h * 100);
  EXPECT_EQ(at(scoredAt).at("net").at("state").get<std::int64_t>(), 0);
  EXPECT_EQ(at(scoredAt).at("net").at("haul").get<std::int64_t>(), 0);
  EXPECT_EQ(texts(at(scoredAt)).at(1), "SCORE = 19448100");
  // The haul sound plays as the rising net passes depth 150.
  EXPECT_TRUE(heard(at(scoredAt - 5), "haulSound"));
  EXPECT_EQ(at(scoredAt - 5).at("net").at("y").get<std::int64_t>(), 150);
  for (const char *sound : {"throwSound", "haulSound"}) {
    if (simtest::inSource(simtest::soundFile(sound))) {
      EXPECT_EQ(timesPlayed(lines, sound), 1) << sound;
    }
  }

  // The round runs out; the score is the new best, kept in HiScore.dat.
  EXPECT_EQ(at(2703).at("scene").get<std::int64_t>(), 4);
  EXPECT_EQ(at(2703).at("hiScore").get<std::int64_t>(), 0);
  EXPECT_EQ(at(2704).at("hiScore").get<std::int64_t>(), 19448100);
  EXPECT_EQ(simtest::readFile("HiScore.dat"), std::string("\x24\xc1\x28\x01"));
  EXPECT_EQ(texts(at(2705)),
            (std::vector<std::string>{"あなたのスコア　19448100",
                                      "ハイスコア　19448100",
                                      "ハイスコアこーしんっ！！"}));
}

TEST_F(ReplayTest, HighscoreAndExit) {
  simtest::writeFile("HiScore.dat", std::string("\x39\x30\x00\x00", 4));
  const auto lines = replay("highscore_and_exit.replay", "--draws");
  // Exit ends the game on tick 14, long before the 3000 ticks asked for.
  ASSERT_EQ(lines.size(), 14u);
  const auto at = [&](int tick) -> const Json & { return lines.at(tick - 1); };

  EXPECT_EQ(at(1).at("menuSelection").get<std::int64_t>(), 1);
  EXPECT_EQ(at(3).at("scene").get<std::int64_t>(), 2);
  // The result screen, reached from the menu, on ticks 4 to 10.
  for (int tick = 4; tick <= 10; ++tick) {
    EXPECT_EQ(at(tick).at("scene").get<std::int64_t>(), tick < 10 ? 2 : 0)
        << tick;
    EXPECT_TRUE(heard(at(tick), "applauseSound")) << tick;
    EXPECT_EQ(texts(at(tick)), (std::vector<std::string>{
                                   "あなたのスコア　0", "ハイスコア　12345",
                                   "ハイスコアならず。がんばれ！"}));
  }
  EXPECT_EQ(at(12).at("menuSelection").get<std::int64_t>(), 2);
  for (const Json &line : lines) {
    EXPECT_EQ(line.at("hiScore").get<std::int64_t>(), 12345);
    EXPECT_EQ(line.at("presents").get<std::int64_t>(), 2);
    EXPECT_EQ(line.at("stopped").size(), 0u); // the title music plays on
  }
  // The Exit tick: the title drawn as usual, the confirm sound last.
  const Json &exit = at(14);
  EXPECT_EQ(exit.at("scene").get<std::int64_t>(), 0);
  EXPECT_EQ(exit.at("draws").size(), 5u);
  EXPECT_TRUE(simtest::isSound(exit.at("sounds").back(), "confirmSound"));
  if (simtest::inSource(simtest::soundFile("titleMusic"))) {
    EXPECT_EQ(timesPlayed(lines, "titleMusic"), 1);
  }
  EXPECT_EQ(simtest::readFile("HiScore.dat"),
            std::string("\x39\x30\x00\x00", 4));
}

// The result screen's lines follow --lang; nothing else in the trace does.
TEST_F(ReplayTest, ResultLinesInEnglishAndNothingElseChanges) {
  const struct {
    const char *replay;
    const char *best; // HiScore.dat
    int tick;         // on the result screen
    std::vector<std::string> english;
  } cases[] = {
      {"highscore_and_exit.replay",
       "\x39\x30\x00\x00",
       4,
       {"Your score  0", "High score  12345",
        "No new high score. Keep at it!"}},
      {"farm_and_haul.replay",
       "\0\0\0\0",
       2705,
       {"Your score  19448100", "High score  19448100", "A new high score!"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.replay);
    simtest::writeFile("HiScore.dat", std::string(c.best, 4));
    const auto japanese = replay(c.replay, "--draws");
    simtest::writeFile("HiScore.dat", std::string(c.best, 4));
    const auto english = replay(c.replay, "--draws --lang en");
    ASSERT_EQ(english.size(), japanese.size());
    ASSERT_GE(english.size(), static_cast<std::size_t>(c.tick));
    EXPECT_EQ(texts(english.at(static_cast<std::size_t>(c.tick) - 1)),
              c.english);
    for (std::size_t i = 0; i < english.size(); ++i) {
      Json a = japanese[i];
      Json b = english[i];
      const auto noText = [](Json &line) {
        Json kept = Json::array();
        for (const Json &d : line.at("draws"))
          if (d.at(0).get<std::string>() != "text")
            kept.push_back(d);
        line["draws"] = kept;
      };
      noText(a);
      noText(b);
      ASSERT_EQ(a, b) << "tick " << i + 1;
    }
  }
}

class SimProgramTest : public simtest::ScratchDirTest {};

// The program itself, not just the function behind it.
TEST_F(SimProgramTest, ExitStatusAndStreams) {
  const struct {
    const char *args;
    int status;
    const char *out;
    const char *err;
  } cases[] = {
      {"--help", 0, "usage: seahaul-sim", ""},
      {"--ticks 1", 0, "{\"tick\":1,", ""},
      {"--seed 4294967296", 2, "", "seahaul-sim: --seed wants"},
      {"no-such.replay", 2, "", "seahaul-sim: cannot read the script"},
  };
  for (const auto &c : cases) {
    const std::string command =
        simCommand(std::string(c.args) + " > out.txt 2> err.txt");
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.args;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args;
    EXPECT_EQ(simtest::readFile("out.txt").rfind(c.out, 0), 0u) << c.args;
    EXPECT_EQ(simtest::readFile("err.txt").rfind(c.err, 0), 0u) << c.args;
  }
}

} // namespace
