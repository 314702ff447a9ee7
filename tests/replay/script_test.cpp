/*
 * Checks the reading of replay scripts, from single tokens up to whole files. Most tests feed text
 * to parseScript through two small helpers: parsed expects success and hands back the events,
 * errorOf expects refusal and hands back the message. The tables of cases pin the exact limits of
 * ticks, seeds, best scores and key codes, and the wording of the errors. The later tests run
 * readScript on temporary files and compare its events and header with what parseScript makes of
 * the same text.
 */
#include "replay/script.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

namespace {

using replay::Action;
using replay::Event;

// A refusal fails the test but does not stop it, so the caller still gets whatever events were
// read and its own comparison is reported as well.
std::vector<Event> parsed(std::string_view text) {
  std::vector<Event> events;
  std::string error;
  EXPECT_TRUE(replay::parseScript(text, events, error)) << error;
  return events;
}

// The mirror of parsed: the text must be refused. If it is accepted, the failure names the script
// and the returned message is most likely empty, so the caller's search fails too.
std::string errorOf(std::string_view text) {
  std::vector<Event> events;
  std::string error;
  EXPECT_FALSE(replay::parseScript(text, events, error))
      << "accepted: " << text;
  return error;
}

TEST(ScriptTest, KeyNamesAndScanCodes) {
  const struct {
    const char *name;
    int code;
  } cases[] = {
      {"Escape", 1}, {"Q", 16},
      {"W", 17},     {"O", 24},
      {"P", 25},     {"G", 34},
      {"Z", 44},     {"Up", 200},
      {"Left", 203}, {"Right", 205},
      {"Down", 208}, {"0", 0},
      {"255", 255},  {"007", 7},
      {"256", -1},   {"z", -1},
      {"DOWN", -1},  {"-1", -1},
      {"+5", -1},    {"5x", -1},
      {"", -1},      {"99999999999999999999999", -1},
  };
  // A key is given by its exact name, case included, or by a plain decimal from 0 to 255. Leading
  // zeros are allowed, so 007 is 7, while a sign, a trailing letter, 256 or an empty name gives
  // -1.
  for (const auto &c : cases)
    EXPECT_EQ(replay::keyFromName(c.name), c.code) << c.name;
}

TEST(ScriptTest, ReadsEveryKindOfLine) {
  // Blank lines and comment lines give no event, and a comment may hold bytes that are not text.
  // Fields may be parted by tabs or several spaces, and a line may end in CR LF. The last tick,
  // 2592000, is the highest one allowed.
  const std::vector<Event> events = parsed("# start a round\n"
                                           "1 down Z\n"
                                           "\n"
                                           "  \t \n"
                                           "   # indented comment \x01\xff\n"
                                           "2\tup  Z\r\n"
                                           "2 down Left Right 57\n"
                                           "2592000 close\n");
  // A line with several keys becomes one event per key, in the order written: the line with Left,
  // Right and 57 gives three events at tick 2. Close carries scan code 0.
  const std::vector<Event> expected = {
      {1, Action::Down, 44},  {2, Action::Up, 44},
      {2, Action::Down, 203}, {2, Action::Down, 205},
      {2, Action::Down, 57},  {replay::kMostTick, Action::Close, 0},
  };
  EXPECT_EQ(events, expected);
}

TEST(ScriptTest, LastLineNeedsNoNewline) {
  EXPECT_EQ(parsed("3 down Q"), (std::vector<Event>{{3, Action::Down, 16}}));
  // The carriage return is dropped even when no newline follows it; otherwise the key would be
  // read as Q with a stray byte and be unknown.
  EXPECT_EQ(parsed("3 down Q\r"), (std::vector<Event>{{3, Action::Down, 16}}));
  EXPECT_TRUE(parsed("").empty());
  EXPECT_TRUE(parsed("\n\n# only comments").empty());
}

TEST(ScriptTest, BadLinesNameTheLineAndTheProblem) {
  const struct {
    const char *script;
    const char *expected; // part of the message
  } cases[] = {
      {"1 down Z\n2 down Zed\n", "script line 2: unknown key 'Zed'"},
      {"\n\n0 down Z\n", "script line 3: the tick is 0"},
      {"5 down Z\n4 up Z\n", "script line 2: tick 4 comes after tick 5"},
      {"-1 down Z\n", "script line 1: the tick '-1'"},
      {"4294967296 down Z\n", "script line 1: the tick '4294967296'"},
      // Beyond a day of play: a sum with the tick must never wrap.
      {"2592001 down Z\n",
       "script line 1: the tick '2592001' is not a whole number from 1 to "
       "2592000"},
      {"1 down Z\n4294967146 up Z\n", "script line 2: the tick '4294967146'"},
      {"12x down Z\n", "script line 1: the tick '12x'"},
      {"1 press Z\n", "script line 1: unknown action 'press'"},
      {"1 Down Z\n", "script line 1: unknown action 'Down'"},
      {"1\n", "script line 1: an action (down, up or close) is missing"},
      {"1 down\n", "script line 1: down needs at least one key"},
      {"1 up \t\n", "script line 1: up needs at least one key"},
      {"1 close now\n", "script line 1: close takes no arguments, got 'now'"},
      {"1 down Z # held\n", "script line 1: unknown key '#'"},
      {"1 down Z\x0bQ\n", "script line 1: unknown key 'Z\\x0bQ'"},
      {"1 down \xe3\x81\x82\n", "script line 1: unknown key '\\xe3\\x81\\x82'"},
      {"1 down Z\r\r\n", "script line 1: unknown key 'Z\\x0d'"},
  };
  for (const auto &c : cases) {
    const std::string error = errorOf(c.script);
    EXPECT_NE(error.find(c.expected), std::string::npos)
        << "script: " << c.script << "\nerror: " << error;
    // The message has to stay on one line whatever the script holds, which is why odd bytes are
    // quoted as \x and two hex digits.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(ScriptTest, HeaderLinesBeforeTheFirstEvent) {
  // Both header lines are optional and may come in either order, with comments and blank lines
  // between. A line left out stays nullopt, which differs from a seed of 0. The seed spans
  // unsigned 32 bits and the best score signed 32 bits, both ends included.
  const struct {
    const char *script;
    replay::ScriptHeader header;
    std::size_t events;
  } cases[] = {
      {"1 down Z\n", {}, 1},
      {"seed 42\nbest 1600\n1 down Z\n", {42u, 1600}, 1},
      {"# recorded\nbest -5\n\n\tseed  4294967295\n", {4294967295u, -5}, 0},
      {"seed 0\n", {0u, std::nullopt}, 0},
      {"best -2147483648\n2 close\n", {std::nullopt, INT32_MIN}, 1},
      {"best 2147483647\n", {std::nullopt, INT32_MAX}, 0},
  };
  for (const auto &c : cases) {
    std::vector<Event> events;
    replay::ScriptHeader header;
    std::string error;
    EXPECT_TRUE(replay::parseScript(c.script, events, header, error)) << error;
    EXPECT_EQ(header, c.header) << c.script;
    EXPECT_EQ(events.size(), c.events) << c.script;
  }
}

TEST(ScriptTest, BadHeaderLines) {
  // Each number here is one step past its range or badly formed: 4294967296 is one above the
  // largest seed, and -2147483649 one below the smallest best score. A plus sign, a hex prefix and
  // a lone minus are refused. Header words are case-sensitive, so Seed is taken for a tick.
  const struct {
    const char *script;
    const char *expected; // part of the message
  } cases[] = {
      {"1 down Z\nseed 3\n",
       "script line 2: the header line seed comes after an event"},
      {"seed 3\n1 down Z\nbest 9\n",
       "script line 3: the header line best comes after an event"},
      {"seed 3\nseed 3\n",
       "script line 2: the header line seed is given twice"},
      {"best 1\nseed 2\nbest 1\n",
       "script line 3: the header line best is given twice"},
      {"seed\n", "script line 1: the seed '' is not a whole number"},
      {"seed -1\n", "script line 1: the seed '-1'"},
      {"seed 4294967296\n", "script line 1: the seed '4294967296'"},
      {"seed 0x10\n", "script line 1: the seed '0x10'"},
      {"best 2147483648\n", "script line 1: the best score '2147483648'"},
      {"best -2147483649\n", "script line 1: the best score '-2147483649'"},
      {"best +5\n", "script line 1: the best score '+5'"},
      {"best -\n", "script line 1: the best score '-'"},
      {"best 1 2\n", "script line 1: best takes one number, got '2'"},
      {"Seed 1\n", "script line 1: the tick 'Seed'"},
  };
  for (const auto &c : cases) {
    const std::string error = errorOf(c.script);
    EXPECT_NE(error.find(c.expected), std::string::npos)
        << "script: " << c.script << "\nerror: " << error;
  }
}

// The reader of files and streams gives what parseScript gives, whichever
// way the text falls into its reads, and stops at its size limit.
TEST(ScriptTest, StreamedReadingMatchesTheWholeText) {
  std::string text = "seed 9\nbest 4\n";
  // Each pass adds two lines, an odd tick that presses two keys and the even tick after it that
  // lets them go, the second ending in CR LF. That makes 10,000 passes and about 340,000 bytes, so
  // line ends fall at many different offsets.
  for (int tick = 1; tick < 20000; tick += 2)
    text += std::to_string(tick) + " down Left Z\n" + std::to_string(tick + 1) +
            " up Left Z\r\n";
  text += "40000 close"; // no newline at the end
  std::vector<Event> whole;
  replay::ScriptHeader wholeHeader;
  std::string error;
  ASSERT_TRUE(replay::parseScript(text, whole, wholeHeader, error)) << error;

  // The same bytes go through a real file. The rewind is needed because reading has to start at
  // the beginning, and because a stream open for both must be repositioned between writing and
  // reading.
  std::FILE *file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  std::vector<Event> streamed;
  replay::ScriptHeader header;
  EXPECT_TRUE(
      replay::readScript(file, "'t'", header, error,
                         [&](const Event &e) { streamed.push_back(e); }))
      << error;
  // The events arrive one at a time through the callback, so this compares their order and number
  // as well as their contents.
  EXPECT_EQ(streamed, whole);
  EXPECT_EQ(header, wholeHeader);

  // A bad line far into the file is named by its number.
  std::rewind(file);
  std::fputs("1 jump", file);
  std::rewind(file);
  EXPECT_FALSE(
      replay::readScript(file, "'t'", header, error, [](const Event &) {}));
  EXPECT_NE(error.find("script line 1: unknown action 'jump'"),
            std::string::npos)
      << error;
  std::fclose(file);
}

TEST(ScriptTest, StreamedReadingStopsPastItsLimit) {
  std::FILE *file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::string comments(1 << 20, '#');
  // The loop includes its upper bound, so it writes one block of 1 MiB more than the limit holds:
  // 65 blocks for 64 MiB. The text is a single endless comment line, which leaves the parser
  // nothing else to refuse.
  for (std::size_t i = 0; i <= replay::kMostScriptBytes >> 20; ++i)
    std::fwrite(comments.data(), 1, comments.size(), file);
  std::rewind(file);
  replay::ScriptHeader header;
  std::string error;
  EXPECT_FALSE(
      replay::readScript(file, "'big'", header, error, [](const Event &) {}));
  EXPECT_EQ(error, "the script 'big' is longer than 64 MiB");
  std::fclose(file);
}

TEST(ScriptTest, NulInsideALineIsAnOrdinaryByte) {
  // The length of 10 is given because a string built from the bare literal would end at the NUL,
  // and the byte under test would be lost.
  const std::string script("1 down Z\0\n", 10);
  EXPECT_NE(errorOf(script).find("unknown key 'Z\\x00'"), std::string::npos);
}

TEST(ScriptTest, QuotedFieldsStayShort) {
  const std::string longKey(5000, 'k');
  // A key of 5000 letters must not be repeated whole in the message: the quote is cut and ends in
  // three dots, and the message stays under 200 characters.
  const std::string error = errorOf("1 down " + longKey + "\n");
  EXPECT_LT(error.size(), 200u) << error;
  EXPECT_NE(error.find("kkk...'"), std::string::npos) << error;
}

TEST(ScriptTest, DecimalNumbers) {
  // The largest value allowed is itself accepted. Leading zeros do not count as size, so 24 digits
  // may still mean 1, while 18446744073709551616 is one more than 64 bits hold and must be refused
  // rather than wrap to 0. Spaces on either side are refused.
  const struct {
    const char *text;
    std::uint64_t max;
    bool ok;
    std::uint64_t value;
  } cases[] = {
      {"0", 10, true, 0},
      {"10", 10, true, 10},
      {"11", 10, false, 0},
      {"4294967295", 4294967295u, true, 4294967295u},
      {"4294967296", 4294967295u, false, 0},
      {"18446744073709551616", UINT64_MAX, false, 0},
      {"000000000000000000000001", 5, true, 1},
      {"", 10, false, 0},
      {" 1", 10, false, 0},
      {"1 ", 10, false, 0},
      {"0x1", 10, false, 0},
  };
  for (const auto &c : cases) {
    std::uint64_t value = 0;
    EXPECT_EQ(replay::parseDecimal(c.text, c.max, value), c.ok) << c.text;
    // The value is compared only after a success; what a refused number leaves in it is not part
    // of what is tested.
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

} // namespace
