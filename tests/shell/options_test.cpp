// The help's layout, shared by the game and the simulator: the columns of the
// option list and the prose wrapped around generated words. What each
// command line means is tested with each program's own table.
#include "shell/options.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Flags {
  bool any = false;
};

bool set(Flags &flags, const char *, std::string &) {
  flags.any = true;
  return true;
}

TEST(shellOptionsHelp, ListsOptionsAndTheOperandInTwoColumns) {
  const options::Option<Flags> rows[] = {
      {"--a", nullptr, "one", set},
      {"--bb", "N", "two\nlines", set},
      {"--very-long", "FILE", "pushed right", set},
  };
  const options::Syntax<Flags> syntax{
      .options = rows,
      .mark = "--",
      .valueAfterEquals = true,
      .doubleDashEnds = false,
      .operandName = "ARG",
      .operandHelp = "last",
      .helpColumn = 12,
  };
  EXPECT_EQ(options::helpList(syntax), "  --a       one\n"
                                       "  --bb N    two\n"
                                       "            lines\n"
                                       "  --very-long FILE pushed right\n"
                                       "  ARG       last\n");
}

TEST(shellOptionsHelp, WrapsWordsAtTheWidth) {
  const struct {
    const char *words;
    std::size_t width;
    const char *lines;
  } cases[] = {
      {"a bb ccc", 8, "a bb ccc\n"}, // exactly as wide
      {"a bb ccc", 7, "a bb\nccc\n"},
      {"a bb ccc", 1, "a\nbb\nccc\n"}, // a longer word has a line to itself
      {"ab, cd. ef", 6, "ab,\ncd. ef\n"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(options::wrapped(c.words, c.width), c.lines)
        << c.words << " at " << c.width;
}

} // namespace
