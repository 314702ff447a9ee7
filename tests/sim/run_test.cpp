// The simulator's command line, its trace and its pictures, run in this
// process.
#include "sim_runner.h"
#include "trace_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using simtest::readTrace;
using simtest::runInProcess;
using simtest::SimResult;
namespace fs = std::filesystem;

class SimRunTest : public simtest::ScratchDirTest {};

TEST_F(SimRunTest, HelpGoesToStandardOutput) {
  const SimResult r = runInProcess({"--seed", "3", "--help", "--bogus"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: seahaul-sim [--seed N]", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("--every K"), std::string::npos);
  EXPECT_NE(r.out.find("\n  SCRIPT  "), std::string::npos);
  EXPECT_EQ(r.err, "");
}

TEST_F(SimRunTest, BadCommandLinesEndWithOneLine) {
  fs::create_directory("folder");
  simtest::writeFile("plain", "not a folder");
  simtest::writeFile("keys.replay", "1 down Z\n");
  fs::create_symlink("keys.replay", "link.replay");
  // No best yet: a spelling of its name would once make the file.
  fs::create_directory("sub");
  fs::create_symlink("HiScore.dat", "best.jsonl");
  fs::create_symlink("HiScore.dat", "tick-000001.png");
  const std::string here = fs::current_path().string();
  const std::string settings = here + "/config/seahaul/settings.ini";
  fs::create_directories(here + "/config/seahaul");
  setenv("XDG_CONFIG_HOME", (here + "/config").c_str(), 1);
  const struct {
    std::vector<std::string> args;
    std::string input;
    const char *expected; // part of the message
  } cases[] = {
      {{"--bogus"}, "", "unknown option '--bogus'"},
      {{"-x"}, "", "unknown option '-x'"},
      {{"--seed=3"}, "", "unknown option '--seed=3'"},
      {{"--draws=1"}, "", "unknown option '--draws=1'"},
      {{"--seed"}, "", "--seed needs a value"},
      {{"--seed", "4294967296"},
       "",
       "--seed wants a whole number from 0 to 4294967295, got '4294967296'"},
      {{"--seed", "-1"}, "", "--seed wants a whole number"},
      {{"--ticks", "12abc"}, "", "--ticks wants a whole number"},
      {{"--ticks", " 5"}, "", "--ticks wants a whole number"},
      {{"--ticks", ""}, "", "--ticks wants a whole number"},
      {{"--every", "0"}, "", "--every wants a whole number from 1 to"},
      {{"--trace", ""}, "", "--trace needs a non-empty value"},
      {{"--frames"}, "", "--frames needs a value"},
      {{"one.replay", "two.replay"}, "", "only one script"},
      {{"--", ""}, "", "cannot read the script '': No such file or directory"},
      // After "--" every word is a script, an option's name too.
      {{"--", "--help"}, "", "cannot read the script '--help'"},
      {{"missing.replay"},
       "",
       "cannot read the script 'missing.replay': No such file or directory"},
      {{"folder"}, "", "cannot read the script 'folder': Is a directory"},
      {{"-"}, "1 down Z\n\n0 up Z\n", "script line 3: the tick is 0"},
      {{"--trace", "no/such/folder/trace.jsonl"},
       "",
       "cannot write the trace 'no/such/folder/trace.jsonl'"},
      {{"--frames", "plain"}, "", "cannot make the frames folder 'plain'"},
      // The trace must not destroy the script before it is read.
      {{"--trace", "keys.replay", "keys.replay"},
       "",
       "the trace 'keys.replay' would write over the script it reads"},
      {{"--trace", "link.replay", "keys.replay"},
       "",
       "the trace 'link.replay' would write over the script it reads"},
      // Nor over the game's own files, however they are spelled.
      {{"--trace", "HiScore.dat"}, "", "over the game's own file HiScore.dat"},
      {{"--trace", here + "/HiScore.dat"}, "", "over the game's own file"},
      {{"--trace", "./HiScore.dat"}, "", "over the game's own file"},
      {{"--trace", "sub/../HiScore.dat"}, "", "over the game's own file"},
      {{"--trace", "hiscore.DAT"}, "", "over the game's own file"},
      {{"--trace", "best.jsonl"}, "", "over the game's own file"},
      {{"--trace", "HiScore.dat.new"}, "", "over the game's own file"},
      {{"--trace", "HiScore.dat.new-a1B2c3"}, "", "over the game's own file"},
      {{"--trace", ".seahaul.lock"}, "", "over the game's own file"},
      {{"--trace", settings}, "", "over the game's own file"},
      {{"--trace", settings + ".lock"}, "", "over the game's own file"},
      {{"--frames", "HiScore.dat"},
       "",
       "the place of the game's own file HiScore.dat"},
      {{"--frames", "sub/../HiScore.dat.new"}, "", "the game's own file"},
      {{"--frames", ".", "--ticks", "1", "--trace", "t.jsonl"},
       "",
       "cannot write the frame './tick-000001.png': it is the game's own "
       "file HiScore.dat"},
  };
  for (const auto &c : cases) {
    const SimResult r = runInProcess(c.args, c.input);
    SCOPED_TRACE(c.expected);
    simtest::expectOneLineMessage(r);
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(simtest::readFile("keys.replay"), "1 down Z\n");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_FALSE(fs::exists("HiScore.dat"));
  EXPECT_TRUE(fs::is_empty("config/seahaul"));
  for (const auto &entry : fs::directory_iterator("."))
    EXPECT_EQ(entry.path().filename().string().find("HiScore"),
              std::string::npos)
        << entry.path();
}

TEST_F(SimRunTest, ABadScriptTouchesNoFile) {
  const SimResult r = runInProcess(
      {"--trace", "trace.jsonl", "--frames", "frames", "-"}, "1 jump\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(fs::exists("trace.jsonl"));
  EXPECT_FALSE(fs::exists("frames"));
}

// The documented example line, field by field; nothing is loaded in this
// folder, so the title music it plays is unnamed.
TEST_F(SimRunTest, FirstLineIsTheDocumentedExample) {
  const SimResult r = runInProcess({"--ticks", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.out,
      R"({"tick":1,"scene":0,"presents":2,"menuSelection":0,"roundClock":0,)"
      R"("readyPending":1,"score":0,"hiScore":0,"player":{"x":0,"y":0,)"
      R"("speed":0,"frame":1,"mirrored":1,"walkCounter":0,"sprite":null},)"
      R"("net":{"state":0,"x":0,"y":0,"haul":0,"sprite":null},"nextFood":0,)"
      R"("pellets":[],"fish":[],"sounds":[null],"stopped":[]})"
      "\n");
}

TEST_F(SimRunTest, DrawsListEveryCallInOrder) {
  const SimResult r =
      runInProcess({"--ticks", "3", "--draws", "-"}, "1 down Z\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = readTrace(r.out);
  ASSERT_EQ(lines.size(), 3u);
  // The title: backdrop, three buttons and the cursor, by their corners.
  const auto &title = lines.at(0).at("draws");
  ASSERT_EQ(title.size(), 5u);
  const int corners[5][2] = {
      {0, 0}, {280, 370}, {280, 420}, {280, 470}, {230, 370}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(title.at(i).at(0).get<std::string>(), "at");
    EXPECT_TRUE(title.at(i).at(1).is_null());
    EXPECT_EQ(title.at(i).at(2).get<std::int64_t>(), corners[i][0]);
    EXPECT_EQ(title.at(i).at(3).get<std::int64_t>(), corners[i][1]);
  }
  // The round start draws nothing; the READY tick draws the text once for
  // each of its 100 pictures, then the ten eggs over it.
  EXPECT_EQ(lines.at(1).at("draws").size(), 0u);
  const auto &ready = lines.at(2).at("draws");
  int readyTexts = 0;
  int eggs = 0;
  for (const auto &d : ready) {
    if (d.at(0).get<std::string>() == "fonttext") {
      ++readyTexts;
      EXPECT_EQ(d.at(4).get<std::string>(), "R E A D Y");
      EXPECT_EQ(d.at(3).at(0).get<std::int64_t>() +
                    d.at(3).at(1).get<std::int64_t>() +
                    d.at(3).at(2).get<std::int64_t>(),
                3 * 255);
    }
    if (d.at(0).get<std::string>() == "centred" &&
        d.at(3).get<std::int64_t>() == 582)
      ++eggs;
  }
  EXPECT_EQ(readyTexts, 100);
  EXPECT_EQ(eggs, 10);
  EXPECT_EQ(ready.at(1).at(0).get<std::string>(), "text");
  EXPECT_EQ(ready.at(1).at(4).get<std::string>(), "TIME: 0 / 90");
}

// A script that plays a little of everything: the menu, walking, food, the
// net, P and O.
constexpr const char *kBusyScript = "1 down Z\n2 up Z\n"
                                    "5 down Left P\n6 up P\n7 down P\n"
                                    "8 up P\n9 down W O\n10 up W O\n"
                                    "11 down O\n12 up O Left\n13 down Q\n"
                                    "30 down Right W\n31 up W\n60 up Q\n";

TEST_F(SimRunTest, SameScriptAndSeedGiveTheSameTrace) {
  simtest::writeFile("busy.replay", kBusyScript);
  const auto run = [](std::vector<std::string> extra) {
    std::vector<std::string> args = {"--ticks", "200", "busy.replay"};
    args.insert(args.begin(), extra.begin(), extra.end());
    const SimResult r = runInProcess(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  const std::string first = run({"--seed", "7"});
  EXPECT_EQ(readTrace(first).size(), 200u);
  EXPECT_EQ(run({"--seed", "7"}), first);
  EXPECT_EQ(run({"--seed", "7", "--frames", "frames", "--every", "50"}), first);
  EXPECT_NE(run({"--seed", "8"}), first);
}

TEST_F(SimRunTest, TheCommandLineSeedWinsOverTheScripts) {
  simtest::writeFile("busy.replay", kBusyScript);
  simtest::writeFile("seeded.replay", std::string("seed 7\n") + kBusyScript);
  const auto run = [](std::vector<std::string> args) {
    args.insert(args.begin(), {"--ticks", "200"});
    const SimResult r = runInProcess(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  const std::string seven = run({"--seed", "7", "busy.replay"});
  EXPECT_EQ(run({"seeded.replay"}), seven);
  EXPECT_EQ(run({"--seed", "8", "seeded.replay"}),
            run({"--seed", "8", "busy.replay"}));
  EXPECT_EQ(run({"--seed", "1", "seeded.replay"}), run({"busy.replay"}));
}

TEST_F(SimRunTest, ARecordingsBestStandsForTheFile) {
  // 1600 little-endian, as the game would have left it.
  simtest::writeFile("HiScore.dat", std::string("\x40\x06\0\0", 4));
  const auto firstHiScore = [](const std::string &script) {
    const SimResult r = runInProcess({"--ticks", "2", "-"}, script);
    EXPECT_EQ(r.status, 0) << r.err;
    return readTrace(r.out).at(0).at("hiScore").get<std::int64_t>();
  };
  EXPECT_EQ(firstHiScore(""), 1600);
  EXPECT_EQ(firstHiScore("best 7\n"), 7);
  EXPECT_EQ(firstHiScore("best -2147483648\nseed 3\n1 down Z\n"), INT32_MIN);
  EXPECT_EQ(simtest::readFile("HiScore.dat"), std::string("\x40\x06\0\0", 4));
}

TEST_F(SimRunTest, TicksAndCloseEndTheTrace) {
  const struct {
    std::vector<std::string> args;
    std::string script;
    std::size_t lines;
  } cases[] = {
      {{"--ticks", "0"}, "", 0},
      {{"--ticks", "4"}, "", 4},
      {{"--ticks", "9", "--ticks", "4"}, "", 4}, // the last one counts
      {{"--ticks", "4"}, "9 close\n", 4},
      // The closing tick presents once, then its message processing ends the
      // loop: no line for it.
      {{"--ticks", "10"}, "3 close\n", 2},
      {{"--ticks", "10"}, "1 close\n", 0},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("-");
    const SimResult r = runInProcess(args, c.script);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = readTrace(r.out);
    ASSERT_EQ(lines.size(), c.lines) << c.script;
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i].at("tick").get<std::int64_t>(),
                static_cast<std::int64_t>(i + 1));
  }
}

// Key lines of one tick apply in their order; a scan code is as good as a
// name.
TEST_F(SimRunTest, KeyLinesOfOneTick) {
  const struct {
    const char *script;
    std::int64_t sceneAfterTick1;
  } cases[] = {
      {"1 down Z\n", 3},          {"1 down 44\n", 3},
      {"1 down Z\n1 up Z\n", 0},  {"1 up Z\n1 down Z\n", 3},
      {"1 down Z G Escape\n", 0}, // Escape wins over G, after the scene step
      {"1 down G\n", 1},
  };
  for (const auto &c : cases) {
    const SimResult r = runInProcess({"--ticks", "1", "-"}, c.script);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = readTrace(r.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.at(0).at("scene").get<std::int64_t>(), c.sceneAfterTick1)
        << c.script;
  }
}

// Exit ends the library inside its tick; the names of that tick's calls are
// still those of the catalogue, even for a sound never played before.
TEST_F(SimRunTest, ExitTickNamesItsCalls) {
  linkAssets();
  const SimResult r = runInProcess(
      {"--draws", "-"}, "1 down Down\n2 up Down\n3 down Down\n4 up Down\n"
                        "5 down Z\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = readTrace(r.out);
  ASSERT_EQ(lines.size(), 5u);
  const auto &exit = lines.back();
  ASSERT_GE(exit.at("sounds").size(), 1u);
  EXPECT_TRUE(simtest::isSound(exit.at("sounds").back(), "confirmSound"));
  const auto &cursor = exit.at("draws").at(4);
  EXPECT_EQ(cursor.at(3).get<std::int64_t>(), 470);
  if (simtest::inSource("Image/cursor.png")) {
    EXPECT_EQ(cursor.at(1).get<std::string>(), "cursorImage");
  } else {
    EXPECT_TRUE(cursor.at(1).is_null());
  }
}

// Only the saved ticks are drawn, yet each picture is the one that drawing
// every tick gives: a tick clears the back buffer and draws all of it.
TEST_F(SimRunTest, FramesOfEveryKthTick) {
  linkAssets();
  const std::string script = "1 down Z\n2 up Z\n4 down Right\n";
  for (const char *every : {"1", "3"}) {
    const SimResult r =
        runInProcess({"--ticks", "10", "--frames",
                      std::string("out/every") + every, "--every", every, "-"},
                     script);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator("out/every3"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"tick-000003.png", "tick-000006.png",
                                      "tick-000009.png"}));
  EXPECT_EQ(std::distance(fs::directory_iterator("out/every1"),
                          fs::directory_iterator()),
            10);
  for (const std::string &name : names) {
    const std::string picture = simtest::readFile("out/every3/" + name);
    EXPECT_EQ(picture.substr(1, 3), "PNG");
    EXPECT_EQ(picture, simtest::readFile("out/every1/" + name)) << name;
  }
}

// The reader the trace checks rely on refuses what is not JSON, including a
// key given twice, which the parser alone would let pass.
TEST(TraceReaderTest, RefusesLinesThatAreNotJson) {
  const struct {
    const char *line;
    bool ok;
  } cases[] = {
      {R"({"a":1,"b":[1,-0.0,"x"]})", true},
      {R"({"a":1,"a":2})", false},
      {R"({"a":{"b":1,"b":1}})", false},
      {"{\"a\":\"\xff\"}", false},
      {"{\"a\":\"\x01\"}", false},
      {R"({"a":1} x)", false},
      {R"({"a":01})", false},
      {R"({"a":"\q"})", false},
  };
  for (const auto &c : cases) {
    simtest::Json value;
    std::string error;
    EXPECT_EQ(simtest::parseLine(c.line, value, error), c.ok) << c.line;
  }
}

} // namespace
