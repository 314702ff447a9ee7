// Random input, seeded so a failure replays: whatever the bytes, the
// simulator exits with 0 or with 2 and one line, and never crashes.
#include "sim_runner.h"
#include "trace_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using simtest::runInProcess;
using simtest::SimResult;

class SimFuzzTest : public simtest::ScratchDirTest {
protected:
  std::mt19937 random_{12345};

  std::size_t below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  template <std::size_t N> const char *pick(const char *const (&words)[N]) {
    return words[below(N)];
  }

  // A trace of a run that ended well: JSON lines with ticks 1, 2, 3, ...
  static void expectTicksInOrder(const SimResult &r, std::size_t most) {
    const auto lines = simtest::readTrace(r.out);
    EXPECT_LE(lines.size(), most);
    for (std::size_t i = 0; i < lines.size(); ++i)
      ASSERT_EQ(lines[i].at("tick").get<std::int64_t>(),
                static_cast<std::int64_t>(i + 1));
  }
};

TEST_F(SimFuzzTest, RandomBytesAsScript) {
  // Pieces that are almost a script, so that many inputs get past the first
  // field, glued with raw bytes.
  static const char *const kPieces[] = {
      "1",     "2",    "0",        "7",    "4294967296", "-3",   " ",
      "\t",    "\n",   "\r\n",     "\r",   "#",          "down", "up",
      "close", "Z",    "Left",     "Down", "255",        "256",  "Q W",
      "Esc",   "\xe3", "\xff\xfe", "\0"};
  for (int run = 0; run < 200; ++run) {
    std::string script;
    const std::size_t parts = below(30);
    for (std::size_t i = 0; i < parts; ++i) {
      if (below(4) == 0)
        script += static_cast<char>(below(256));
      else
        script += pick(kPieces);
    }
    SCOPED_TRACE("run " + std::to_string(run));
    const SimResult r = runInProcess({"--ticks", "20", "-"}, script);
    if (r.status == 0) {
      EXPECT_EQ(r.err, "");
      expectTicksInOrder(r, 20);
    } else {
      simtest::expectOneLineMessage(r);
      EXPECT_NE(r.err.find("script line "), std::string::npos) << r.err;
    }
  }
}

// A valid script with a few bytes changed, dropped or added: errors now turn
// up on any line, and the message must name one that exists.
TEST_F(SimFuzzTest, DamagedScripts) {
  const std::string valid = "# damaged\n1 down Z\n2 up Z\n3 down Left W\n"
                            "5\tup Left W\r\n6 down 57\n9 close\n";
  for (int run = 0; run < 150; ++run) {
    std::string script = valid;
    for (std::size_t edits = 1 + below(3); edits > 0; --edits) {
      const std::size_t at = below(script.size() + 1);
      const char byte = static_cast<char>(below(256));
      switch (below(3)) {
      case 0:
        if (at < script.size())
          script[at] = byte;
        break;
      case 1:
        script.insert(at, 1, byte);
        break;
      default:
        if (at < script.size())
          script.erase(at, 1);
      }
    }
    SCOPED_TRACE(script);
    const SimResult r = runInProcess({"--ticks", "8", "-"}, script);
    if (r.status == 0) {
      expectTicksInOrder(r, 8);
      continue;
    }
    simtest::expectOneLineMessage(r);
    const std::size_t at = r.err.find("script line ");
    ASSERT_NE(at, std::string::npos) << r.err;
    const long line = std::strtol(r.err.c_str() + at + 12, nullptr, 10);
    EXPECT_GE(line, 1);
    EXPECT_LE(line, std::count(script.begin(), script.end(), '\n') + 1);
  }
}

TEST_F(SimFuzzTest, RandomCommandLines) {
  static const char *const kWords[] = {
      "--seed",  "--ticks", "--trace", "--draws",    "--frames",
      "--every", "--",      "-",       "0",          "1",
      "3",       "-1",      "x",       "2x",         "",
      "t.jsonl", "frames",  "--nope",  "4294967296", "4294967295"};
  for (int run = 0; run < 200; ++run) {
    // A tick count is always 2 or 3, so no run is long.
    std::vector<std::string> args = {"--ticks", "3"};
    const std::size_t words = below(6);
    for (std::size_t i = 0; i < words; ++i)
      args.push_back(args.back() == "--ticks" ? "2" : pick(kWords));
    std::string shown;
    for (const std::string &a : args)
      shown += "[" + a + "] ";
    SCOPED_TRACE(shown);
    const SimResult r = runInProcess(args, "1 down Z\n");
    if (r.status == 0) {
      EXPECT_EQ(r.err, "");
    } else {
      simtest::expectOneLineMessage(r);
    }
  }
}

TEST_F(SimFuzzTest, RandomValidScripts) {
  static const char *const kKeys[] = {
      "Z", "Z", "Z",    "Down",  "Up", "Q",      "W",  "W", "O",
      "P", "P", "Left", "Right", "G",  "Escape", "57", "0", "255"};
  for (int run = 0; run < 100; ++run) {
    std::string script = "# run " + std::to_string(run) + "\n";
    std::uint32_t tick = 1;
    std::uint32_t closedAt = 0;
    const std::size_t lines = below(60);
    for (std::size_t i = 0; i < lines; ++i) {
      tick += static_cast<std::uint32_t>(below(12));
      const std::size_t what = below(40);
      if (what == 0) {
        script += std::to_string(tick) + " close\n";
        if (closedAt == 0)
          closedAt = tick;
        continue;
      }
      script += std::to_string(tick) + (what % 2 == 0 ? " down" : " up");
      for (std::size_t k = 1 + below(3); k > 0; --k)
        script += std::string(below(2) == 0 ? " " : "\t") + pick(kKeys);
      script += below(5) == 0 ? "\r\n" : "\n";
    }
    SCOPED_TRACE(script);
    const std::string seed = std::to_string(random_());
    const SimResult r = runInProcess(
        {"--seed", seed, "--ticks", "300", "--draws", "-"}, script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Exit in the menu may end it sooner; a close always does.
    expectTicksInOrder(r, closedAt == 0 ? 300 : closedAt - 1);
  }
}

} // namespace
