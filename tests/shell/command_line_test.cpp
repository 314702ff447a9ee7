// The program's options: what each command line asks for, and the one line
// that names what is wrong with a bad one.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One command line and what reading it must give. The rows below fill these fields by position, so
// a new field belongs at the end with a default value; put anywhere else, it would shift the
// meaning of the rows already there.
struct LineCase {
  std::vector<const char *> words; // after the program's name
  CommandLine::Outcome outcome;
  // In a Refused row this value and those for scale, record, force, replay and the name are not
  // compared, because the test returns once it has looked at the complaint.
  bool fullscreen;
  int scale;
  // Must not be empty in a Refused row, since a search for an empty string succeeds in whatever
  // complaint is given. The other rows leave it empty and it is not read.
  const char *named; // a part of the complaint, for Refused
  const char *record = "";
  bool force = false;
  const char *replay = "";
  // Null means that no name is expected. Otherwise it is the name after reading, not the word
  // typed: " うみ " is kept as "うみ", without its outer spaces.
  const char *boardName = nullptr; // as kept
};

class shellCommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(shellCommandLine, ReadsTheOptions) {
  const LineCase &c = GetParam();
  // Word 0 is the program's name, as main gets it. Unlike main's argv, no null pointer follows the
  // last word, so the reader has to stop at the count.
  std::vector<const char *> argv{"seahaul"};
  argv.insert(argv.end(), c.words.begin(), c.words.end());
  const CommandLine line =
      readCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(line.outcome, c.outcome) << line.complaint;
  if (c.outcome == CommandLine::Refused) {
    const std::string said = line.complaint;
    EXPECT_NE(said.find(c.named), std::string::npos) << said;
    // The player's words are quoted in the complaint, so a newline in them has to come out
    // escaped: "--sc\nale" is named as '--sc\x0aale'.
    EXPECT_EQ(said.find('\n'), std::string::npos) << "one line";
    return;
  }
  EXPECT_EQ(line.fullscreen, c.fullscreen);
  EXPECT_EQ(line.scale, c.scale);
  // EXPECT_STREQ tells a null pointer from "", so a path that was not given is turned into ""
  // first, to match the default in the row. An empty path cannot be mistaken for a missing one, as
  // rows below expect it to be refused.
  EXPECT_STREQ(line.record != nullptr ? line.record : "", c.record);
  EXPECT_EQ(line.force, c.force);
  EXPECT_STREQ(line.replay != nullptr ? line.replay : "", c.replay);
  EXPECT_EQ(line.boardName.has_value(), c.boardName != nullptr);
  // A failed check above does not end the test, so both sides are looked at again before either is
  // read.
  if (line.boardName && c.boardName != nullptr) {
    EXPECT_EQ(*line.boardName, c.boardName);
  }
}

using O = CommandLine;

// Each row runs as a test numbered by its position, so a row put in the middle renumbers those
// after it. A repeated option takes its last value: scale 2, then 1, gives 1. The first '=' ends
// the option, so "--record=a=b.txt" names "a=b.txt", and "--scale=" does not borrow the "2" after
// it. 4294967296 is one more than an unsigned 32-bit seed can hold.
INSTANTIATE_TEST_SUITE_P(
    Lines, shellCommandLine,
    ::testing::Values(
        LineCase{{}, O::Play, false, 1, ""},
        LineCase{{"--fullscreen"}, O::Play, true, 1, ""},
        LineCase{{"--scale", "2"}, O::Play, false, 2, ""},
        LineCase{{"--scale=3", "--fullscreen"}, O::Play, true, 3, ""},
        // Too large for the desktop is the window's business, not an error.
        LineCase{{"--scale", "2147483647"}, O::Play, false, 2147483647, ""},
        LineCase{{"--scale", "2", "--scale", "1"}, O::Play, false, 1, ""},
        LineCase{{"--help"}, O::Help, false, 1, ""},
        LineCase{{"--scale", "2", "--help"}, O::Help, false, 2, ""},
        // What is wrong is named.
        LineCase{{"--scale"}, O::Refused, false, 1, "--scale"},
        LineCase{{"--scale", "0"}, O::Refused, false, 1, "'0'"},
        LineCase{{"--scale", "-2"}, O::Refused, false, 1, "'-2'"},
        LineCase{{"--scale", "2x"}, O::Refused, false, 1, "'2x'"},
        LineCase{{"--scale", "1.5"}, O::Refused, false, 1, "'1.5'"},
        LineCase{{"--scale", ""}, O::Refused, false, 1, "''"},
        LineCase{{"--scale", " 2"}, O::Refused, false, 1, "' 2'"},
        LineCase{{"--scale=99999999999"}, O::Refused, false, 1, "99999999999"},
        LineCase{{"--scale=", "2"}, O::Refused, false, 1, "--scale"},
        LineCase{{"--fullscreen=yes"}, O::Refused, false, 1, "--fullscreen"},
        LineCase{{"--full"}, O::Refused, false, 1, "'--full'"},
        LineCase{{"--Help"}, O::Refused, false, 1, "'--Help'"},
        LineCase{{"-h"}, O::Refused, false, 1, "'-h'"},
        LineCase{{"--"}, O::Refused, false, 1, "'--'"},
        LineCase{{"2"}, O::Refused, false, 1, "'2'"},
        // The player's words cannot break the line or reach the terminal.
        LineCase{{"--sc\nale"}, O::Refused, false, 1, "'--sc\\x0aale'"},
        LineCase{{"--scale", "\x1b[2J"}, O::Refused, false, 1, "'\\x1b[2J'"},
        // A bad word after --help still refuses: nothing half-read runs.
        LineCase{{"--help", "--bogus"}, O::Refused, false, 1, "--bogus"},
        // Recording and watching.
        LineCase{{"--record", "a.txt"}, O::Play, false, 1, "", "a.txt"},
        LineCase{{"--record=a=b.txt"}, O::Play, false, 1, "", "a=b.txt"},
        LineCase{{"--force", "--record=a.txt"},
                 O::Play,
                 false,
                 1,
                 "",
                 "a.txt",
                 true},
        LineCase{{"--replay", "b.txt", "--scale", "2"},
                 O::Play,
                 false,
                 2,
                 "",
                 "",
                 false,
                 "b.txt"},
        LineCase{{"--record"}, O::Refused, false, 1, "--record"},
        LineCase{{"--record="}, O::Refused, false, 1, "--record"},
        LineCase{{"--replay", ""}, O::Refused, false, 1, "--replay"},
        LineCase{{"--record", "a", "--replay", "b"},
                 O::Refused,
                 false,
                 1,
                 "--replay"},
        LineCase{{"--force"}, O::Refused, false, 1, "--force"},
        LineCase{{"--force", "--replay", "b"}, O::Refused, false, 1, "--force"},
        LineCase{{"--daily", "--replay", "b"}, O::Refused, false, 1, "--daily"},
        LineCase{{"--daily=yes"}, O::Refused, false, 1, "--daily"},
        LineCase{{"--seed", "-1"}, O::Refused, false, 1, "'-1'"},
        LineCase{{"--seed", "4294967296"}, O::Refused, false, 1, "4294967296"},
        LineCase{{"--seed", "7", "--daily"}, O::Refused, false, 1, "--seed"},
        LineCase{
            {"--seed", "7", "--replay", "b"}, O::Refused, false, 1, "--seed"},
        // The board's name, by the board's rule, and one the settings file
        // reads back as it is.
        LineCase{{"--board-name", " うみ "},
                 O::Play,
                 false,
                 1,
                 "",
                 "",
                 false,
                 "",
                 "うみ"},
        LineCase{{"--board-name", "\u200b"},
                 O::Refused,
                 false,
                 1,
                 "--board-name: the name is empty"},
        LineCase{{"--board-name", "a\u202eb"},
                 O::Refused,
                 false,
                 1,
                 "turns the text's direction"},
        LineCase{{"--board-name", "sea ; 2"},
                 O::Refused,
                 false,
                 1,
                 "the settings file cannot keep it"}));

TEST(shellCommandLineUsage, ListsEveryOption) {
  char text[4096] = {};
  // The stream may fill 4095 of the 4096 zeroed bytes, so the text still ends in a zero. A longer
  // usage text would be cut, and options printed last would not be found.
  std::FILE *out = fmemopen(text, sizeof text - 1, "w");
  ASSERT_NE(out, nullptr);
  printUsage(out);
  // Closing flushes what the stream still buffers, so the array is read only after this.
  std::fclose(out);
  const std::string usage = text;
  // Options that take a value are searched for together with its placeholder, so "--scale" without
  // N fails.
  for (const char *option :
       {"--fullscreen", "--scale N", "--record FILE", "--force",
        "--replay FILE", "--daily", "--seed N", "--board-name NAME", "--help"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

} // namespace
