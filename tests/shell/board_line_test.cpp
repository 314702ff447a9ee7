// The desktop's line for the board: what a player pastes into a shell must
// reach the board as the name and recording they are, whatever the name
// holds.
#include "shell/board_line.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace
