// The replays of tests/replays, each run by the real seahaul-sim in a folder
// of its own, and the facts of its story checked on the trace.
#include "json_reader.h"
#include "sim_runner.h"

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
  for (const Json &s : line["sounds"].items)
    if (simtest::isSound(s, name))
      return true;
  return false;
}

// How often the trace names a sound; only meaningful when its file is there.
int timesPlayed(const std::vector<Json> &lines, const std::string &name) {
  int n = 0;
  for (const Json &line : lines)
    for (const Json &s : line["sounds"].items)
      n += s.type == Json::Type::String && s.text == name ? 1 : 0;
  return n;
}

std::vector<std::string> texts(const Json &line) {
  std::vector<std::string> out;
  for (const Json &d : line["draws"].items)
    if (d[0].str() == "text")
      out.push_back(d[4].str());
  return out;
}

const Json *fishInSlot(const Json &line, int slot) {
  for (const Json &f : line["fish"].items)
    if (f[0].integer() == slot)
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
      EXPECT_EQ(lines[i]["tick"].integer(), static_cast<std::int64_t>(i + 1));
    return lines;
  }
};

TEST_F(ReplayTest, RoundToWhistle) {
  const auto lines = replay("round_to_whistle.replay", "--ticks 2710 --draws");
  ASSERT_EQ(lines.size(), 2710u);

  // Start is confirmed on tick 1; tick 2 starts the round and draws nothing.
  EXPECT_EQ(lines[0]["scene"].integer(), 3);
  EXPECT_TRUE(heard(lines[0], "confirmSound"));
  EXPECT_EQ(lines[1]["draws"].size(), 0u);

  // A tick ran the play scene when the tick before left Scene at 1.
  std::vector<std::size_t> play;
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (lines[i - 1]["scene"].integer() == 1)
      play.push_back(i);
  ASSERT_EQ(play.size(), 2701u);
  EXPECT_EQ(lines[play.front()]["tick"].integer(), 3);
  EXPECT_EQ(lines[play.back()]["tick"].integer(), 2703);

  // READY holds the first play tick for 100 pictures and lays ten eggs,
  // which sink two pixels onto the floor in the same tick.
  const Json &ready = lines[play.front()];
  EXPECT_EQ(ready["presents"].integer(), 101);
  EXPECT_EQ(ready["readyPending"].integer(), 0);
  ASSERT_EQ(ready["fish"].size(), 10u);
  const bool eggPictures = simtest::inSource("Image/egg2.png");
  for (const Json &egg : ready["fish"].items) {
    EXPECT_EQ(egg[1].integer(), 1);
    EXPECT_GE(egg[2].integer(), 100);
    EXPECT_LE(egg[2].integer(), 700);
    EXPECT_EQ(egg[3].integer(), 582);
    if (eggPictures) {
      EXPECT_EQ(egg[11].str(), "eggTiles:" + egg[6].text);
    } else {
      EXPECT_TRUE(egg[11].isNull());
    }
  }

  // Every other tick presents twice; the clock counts play ticks and shows
  // whole seconds of the value it had when the tick began.
  for (const std::size_t i : play) {
    const Json &line = lines[i];
    if (i != play.front()) {
      EXPECT_EQ(line["presents"].integer(), 2);
    }
    const std::int64_t clock = line["roundClock"].integer();
    ASSERT_EQ(clock, line["tick"].integer() - 2);
    ASSERT_EQ(texts(line).at(0),
              "TIME: " + std::to_string((clock - 1) / 30) + " / 90");
    // Nothing ever moves the eggs off the floor.
    ASSERT_EQ(line["fish"].size(), 10u);
  }
  EXPECT_EQ(texts(lines[play.front() + 29]).at(0), "TIME: 0 / 90");
  EXPECT_EQ(texts(lines[play.front() + 30]).at(0), "TIME: 1 / 90");
  EXPECT_EQ(texts(lines[play.back()]).at(0), "TIME: 90 / 90");

  // The whistle ends the round on the tick that began at 2700.
  const Json &whistle = lines[play.back()];
  EXPECT_EQ(whistle["scene"].integer(), 4);
  EXPECT_EQ(whistle["roundClock"].integer(), 2701);
  ASSERT_GE(whistle["sounds"].size(), 1u);
  EXPECT_TRUE(simtest::isSound(whistle["sounds"].items.back(), "whistleSound"));
  if (simtest::inSource(simtest::soundFile("whistleSound"))) {
    EXPECT_EQ(timesPlayed(lines, "whistleSound"), 1);
  }

  // One black tick for the round end, which stops the play music; then the
  // result screen.
  const Json &roundEnd = lines[play.back() + 1];
  EXPECT_EQ(roundEnd["scene"].integer(), 2);
  EXPECT_EQ(roundEnd["draws"].size(), 0u);
  ASSERT_EQ(roundEnd["stopped"].size(), 1u);
  EXPECT_TRUE(simtest::isSound(roundEnd["stopped"][0], "playMusic"));
  const Json &result = lines[play.back() + 2];
  EXPECT_EQ(result["scene"].integer(), 2);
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
  EXPECT_EQ(at(23)["player"]["x"].integer(), 300);
  EXPECT_EQ(at(23)["player"]["mirrored"].integer(), 0);

  // O raises slot 0 a stage a press, and each new form shows at once.
  const int kinds[] = {2, 3, 4};
  const int radii[] = {8, 11, 15};
  for (int press = 0; press < 3; ++press) {
    const Json *slot0 = fishInSlot(at(6 + 2 * press), 0);
    ASSERT_NE(slot0, nullptr);
    EXPECT_EQ((*slot0)[1].integer(), kinds[press]);
    EXPECT_EQ((*slot0)[4].integer(), radii[press]);
  }
  // The shark hums on every tick it lives.
  for (int tick = 10; tick < 78; ++tick)
    ASSERT_TRUE(heard(at(tick), "sharkSound")) << tick;

  // Each P lays an egg at (300, 400), sunk by two pixels in the same tick.
  for (int press = 0; press < 20; ++press) {
    const int tick = 26 + 2 * press;
    const std::size_t before = at(tick - 1)["fish"].size();
    EXPECT_GE(at(tick)["fish"].size(), before + 1) << tick;
    bool found = false;
    for (const Json &f : at(tick)["fish"].items)
      found |=
          f[2].integer() == 300 && f[3].integer() == 402 && f[5].integer() == 1;
    EXPECT_TRUE(found) << tick;
  }

  // The throw: from the fisher's place at depth 150, sinking 10 a tick.
  const Json &thrown = at(78);
  EXPECT_EQ(thrown["net"]["state"].integer(), 1);
  EXPECT_EQ(thrown["net"]["x"].integer(), 300);
  EXPECT_EQ(thrown["net"]["y"].integer(), 160);
  EXPECT_TRUE(heard(thrown, "throwSound"));

  // Every fish that leaves the sea while the haul grows went into the net.
  std::map<std::int64_t, int> caught; // by kind
  int haul = 0;
  int scoredAt = 0;
  for (int tick = 79; tick <= 300 && scoredAt == 0; ++tick) {
    const Json &line = at(tick);
    const std::int64_t grown =
        line["net"]["haul"].integer() - at(tick - 1)["net"]["haul"].integer();
    if (line["score"].integer() != 0) {
      scoredAt = tick;
      break;
    }
    if (grown <= 0)
      continue;
    int gone = 0;
    for (const Json &f : at(tick - 1)["fish"].items)
      if (fishInSlot(line, static_cast<int>(f[0].integer())) == nullptr) {
        ++gone;
        ++caught[f[1].integer()];
      }
    EXPECT_EQ(gone, grown) << tick;
    haul += gone;
  }
  ASSERT_NE(scoredAt, 0);
  EXPECT_EQ(haul, 21);
  EXPECT_EQ(at(scoredAt - 1)["net"]["haul"].integer(), haul);
  EXPECT_EQ(caught,
            (std::map<std::int64_t, int>{{1, 18}, {2, 1}, {3, 1}, {4, 1}}));
  const std::int64_t h = haul;
  EXPECT_EQ(at(scoredAt)["score"].integer(), h * h * h * h * 100);
  EXPECT_EQ(at(scoredAt)["net"]["state"].integer(), 0);
  EXPECT_EQ(at(scoredAt)["net"]["haul"].integer(), 0);
  EXPECT_EQ(texts(at(scoredAt)).at(1), "SCORE = 19448100");
  // The haul sound plays as the rising net passes depth 150.
  EXPECT_TRUE(heard(at(scoredAt - 5), "haulSound"));
  EXPECT_EQ(at(scoredAt - 5)["net"]["y"].integer(), 150);
  for (const char *sound : {"throwSound", "haulSound"}) {
    if (simtest::inSource(simtest::soundFile(sound))) {
      EXPECT_EQ(timesPlayed(lines, sound), 1) << sound;
    }
  }

  // The round runs out; the score is the new best, kept in HiScore.dat.
  EXPECT_EQ(at(2703)["scene"].integer(), 4);
  EXPECT_EQ(at(2703)["hiScore"].integer(), 0);
  EXPECT_EQ(at(2704)["hiScore"].integer(), 19448100);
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

  EXPECT_EQ(at(1)["menuSelection"].integer(), 1);
  EXPECT_EQ(at(3)["scene"].integer(), 2);
  // The result screen, reached from the menu, on ticks 4 to 10.
  for (int tick = 4; tick <= 10; ++tick) {
    EXPECT_EQ(at(tick)["scene"].integer(), tick < 10 ? 2 : 0) << tick;
    EXPECT_TRUE(heard(at(tick), "applauseSound")) << tick;
    EXPECT_EQ(texts(at(tick)), (std::vector<std::string>{
                                   "あなたのスコア　0", "ハイスコア　12345",
                                   "ハイスコアならず。がんばれ！"}));
  }
  EXPECT_EQ(at(12)["menuSelection"].integer(), 2);
  for (const Json &line : lines) {
    EXPECT_EQ(line["hiScore"].integer(), 12345);
    EXPECT_EQ(line["presents"].integer(), 2);
    EXPECT_EQ(line["stopped"].size(), 0u); // the title music plays on
  }
  // The Exit tick: the title drawn as usual, the confirm sound last.
  const Json &exit = at(14);
  EXPECT_EQ(exit["scene"].integer(), 0);
  EXPECT_EQ(exit["draws"].size(), 5u);
  EXPECT_TRUE(simtest::isSound(exit["sounds"].items.back(), "confirmSound"));
  if (simtest::inSource(simtest::soundFile("titleMusic"))) {
    EXPECT_EQ(timesPlayed(lines, "titleMusic"), 1);
  }
  EXPECT_EQ(simtest::readFile("HiScore.dat"),
            std::string("\x39\x30\x00\x00", 4));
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
