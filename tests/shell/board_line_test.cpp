// The desktop's line for the board: what a player pastes into a shell must
// reach the board as the name and recording they are, whatever the name
// holds; and a round with a debug key is told apart before anything is sent.
#include "shell/board_line.h"

#include "platform/api/key_codes.h"

#include <gtest/gtest.h>

namespace {

using replay::Action;
using replay::Event;

TEST(BoardLine, ShellWordsAndJsonStrings) {
  struct Case {
    const char *text;
    const char *shell;
    const char *json;
  };
  const Case cases[] = {
      {"うみ", "'うみ'", "\"うみ\""},
      {"it's", "'it'\\''s'", "\"it's\""},
      {"$(rm -rf ~) `x`", "'$(rm -rf ~) `x`'", "\"$(rm -rf ~) `x`\""},
      {"a\"b\\c", "'a\"b\\c'", "\"a\\\"b\\\\c\""},
      {"tab\there\nline", "'tab\there\nline'", "\"tab\\u0009here\\u000aline\""},
      {"", "''", "\"\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shellWord(c.text), c.shell);
    EXPECT_EQ(jsonString(c.text), c.json);
  }
}

TEST(BoardLine, CommandPostsToTheBoardsApi) {
  EXPECT_EQ(
      boardCommand("http://127.0.0.1:8080/", "Y2R_eOk", "o'neil", 131200),
      "curl -sS -X POST 'http://127.0.0.1:8080/api/rounds' -H "
      "'Content-Type: application/json' --data-binary "
      "'{\"link\":\"Y2R_eOk\",\"name\":\"o'\\''neil\",\"score\":131200}'");
  EXPECT_EQ(boardCommand("https://sea.example", "L", "n", -5),
            "curl -sS -X POST 'https://sea.example/api/rounds' -H "
            "'Content-Type: application/json' --data-binary "
            "'{\"link\":\"L\",\"name\":\"n\",\"score\":-5}'");
}

TEST(BoardLine, DebugKeysPressedAreNamed) {
  struct Case {
    std::vector<Event> events;
    const char *refusal;
  };
  const Case cases[] = {
      {{{3, Action::Down, platform::KeyZ},
        {4, Action::Up, platform::KeyZ},
        {90, Action::Close, 0}},
       ""},
      {{{3, Action::Down, platform::KeyZ}, {50, Action::Down, platform::KeyP}},
       "the round used the debug key P, so it is no board round"},
      {{{7, Action::Down, platform::KeyO}, {8, Action::Down, platform::KeyG}},
       "the round used the debug key O, so it is no board round"},
      {{{9, Action::Down, platform::KeyG}},
       "the round used the debug key G, so it is no board round"},
      // Only a press counts: a key let go that was never pressed here (held
      // from before the recording began) did nothing.
      {{{2, Action::Up, platform::KeyP}}, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(debugKeyRefusal(c.events), c.refusal);
}

} // namespace
