// Random input, seeded so a failure replays: whatever the bytes, the
// simulator exits with 0 or with 2 and one line, and never crashes.
#include "sim_runner.h"
#include "trace_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

  // A damaged script either still runs, or is refused by a line it has.
  static void expectRanOrNamedALine(const SimResult &r,
                                    const std::string &script,
                                    std::size_t most) {
    if (r.status == 0) {
      expectTicksInOrder(r, most);
      return;
    }
    simtest::expectOneLineMessage(r);
    const std::size_t at = r.err.find("script line ");
    ASSERT_NE(at, std::string::npos) << r.err;
    const long line = std::strtol(r.err.c_str() + at + 12, nullptr, 10);
    EXPECT_GE(line, 1);
    EXPECT_LE(line, std::count(script.begin(), script.end(), '\n') + 1);
  }
};

// Inputs chosen to hurt rather than drawn at random: each ends the run with
// exit 2 and one line, at once, and leaves the trace file alone.
TEST_F(SimFuzzTest, HostileInputsEndInOneLine) {
  linkAssets();
  std::filesystem::create_directory("frames");
  std::filesystem::create_symlink("/dev/full", "frames/tick-000001.png");
  std::filesystem::create_directory("locked");
  std::filesystem::create_directory("linked");
  std::filesystem::create_symlink("/nowhere", "linked/.seahaul.lock");
  const struct {
    const char *name;
    std::vector<std::string> args;
    const char *in;  // standard input, or nullptr for an empty one
    const char *out; // standard output, or nullptr for a scratch file
    const char *folder;
    const char *expected; // part of the message
  } cases[] = {
      {"an endless script file",
       {"/dev/zero"},
       nullptr,
       nullptr,
       ".",
       "the script '/dev/zero' is longer than 64 MiB"},
      {"an endless standard input",
       {"-"},
       "/dev/zero",
       nullptr,
       ".",
       "the script '-' is longer than 64 MiB"},
      {"help into a full disk",
       {"--help"},
       nullptr,
       "/dev/full",
       ".",
       "cannot write the help: No space left on device"},
      {"a frame into a full disk",
       {"--ticks", "3", "--frames", "frames"},
       nullptr,
       nullptr,
       ".",
       "cannot write the frame 'frames/tick-000001.png'"},
      {"a folder held by another copy",
       {"--ticks", "3"},
       nullptr,
       nullptr,
       "locked",
       "another copy of the game is already running in this folder"},
      {"a lock file that is a link",
       {"--ticks", "3"},
       nullptr,
       nullptr,
       "linked",
       "cannot open the lock file .seahaul.lock"},
  };
  // Held as another process would: flock locks belong to the open file, so
  // a second open in this process is kept out just the same.
  const int other = ::open("locked/.seahaul.lock", O_RDWR | O_CREAT, 0644);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::current_path(dir_ / c.folder);
    std::vector<const char *> argv = {"seahaul-sim", "--trace", "trace.jsonl"};
    if (c.args.front() == "--help")
      argv.resize(1);
    for (const std::string &a : c.args)
      argv.push_back(a.c_str());
    std::FILE *in = c.in ? std::fopen(c.in, "rb") : std::tmpfile();
    std::FILE *out = c.out ? std::fopen(c.out, "wb") : std::tmpfile();
    std::FILE *err = std::tmpfile();
    ASSERT_TRUE(in != nullptr && out != nullptr && err != nullptr);
    simtest::SimResult r;
    r.status = sim::runSimulator(static_cast<int>(argv.size()), argv.data(),
                                 sim::Streams{out, err, in});
    r.err = simtest::readWhole(err);
    for (std::FILE *f : {in, out, err})
      std::fclose(f);
    simtest::expectOneLineMessage(r);
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    // Only the frame comes after the run has begun.
    if (std::string_view(c.expected).find("frame") == std::string_view::npos) {
      EXPECT_FALSE(std::filesystem::exists("trace.jsonl"));
    }
    std::filesystem::current_path(dir_);
  }
  ::close(other);
}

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
    expectRanOrNamedALine(r, script, 8);
  }
}

// The same for a recording's header lines: a damaged seed or best line is
// refused by its line number, or still runs.
TEST_F(SimFuzzTest, DamagedHeaders) {
  static const char *const kHeaders[] = {
      "seed 42\n", "best 1600\n", "best -7\n",         "seed 4294967295\n",
      "seed 0\n",  "best 0\n",    "best 2147483647\n", "# c\n"};
  for (int run = 0; run < 150; ++run) {
    std::string script;
    for (std::size_t n = below(4); n > 0; --n)
      script += pick(kHeaders);
    script += "1 down Z\n2 up Z\n";
    if (below(3) == 0)
      script += pick(kHeaders);
    for (std::size_t edits = below(3); edits > 0; --edits) {
      const std::size_t at = below(script.size() + 1);
      const char byte = static_cast<char>("0123456789 -+sbx\n\t"[below(19)]);
      if (below(2) == 0 && at < script.size())
        script[at] = byte;
      else
        script.insert(at, 1, byte);
    }
    SCOPED_TRACE(script);
    const SimResult r = runInProcess({"--ticks", "4", "-"}, script);
    expectRanOrNamedALine(r, script, 4);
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
