// The desktop's line for the board: what a player pastes into a shell must
// reach the board as the name and recording they are, whatever the name
// holds.
#include "shell/board_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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

// The line pasted as printed puts the round on the board for good: it is
// printed only with a name the board takes, never with a stand-in.
TEST(BoardLine, PrintedOnlyWithANameTheBoardTakes) {
  struct Case {
    const char *what;
    std::optional<std::string_view> name;
    bool fileExists;
    std::vector<std::string> said;    // parts of the text
    std::vector<std::string> notSaid; // and what it must not hold
  };
  const Case cases[] = {
      {"a kept name",
       " うみ ",
       true,
       {"to put this round (score 200) on the board at http://b.example, "
        "run:\n  curl ",
        "\"name\":\"うみ\",\"score\":200}"},
       {"NAME", "--board-name"}},
      {"no name",
       std::nullopt,
       true,
       {"no name is kept for it yet",
        "seahaul --board-name NAME (1 to 16 characters; it goes under "
        "[board] in /home/u/.config/seahaul/settings.ini)"},
       {"curl", "a file it makes"}},
      {"no settings file yet",
       std::nullopt,
       false,
       {"in /home/u/.config/seahaul/settings.ini, a file it makes)"},
       {"curl"}},
      {"a name the board refuses",
       "\u200b",
       true,
       {"the name kept for it is refused (the name is empty)",
        "--board-name NAME"},
       {"curl"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    BoardRound round;
    round.link = "Y2R_eOk";
    round.score = 200;
    round.address = "http://b.example";
    round.name = c.name;
    round.settingsPath = "/home/u/.config/seahaul/settings.ini";
    round.settingsFileExists = c.fileExists;
    const std::string text = boardLineText(round);
    for (const std::string &part : c.said)
      EXPECT_NE(text.find(part), std::string::npos) << text;
    for (const std::string &part : c.notSaid)
      EXPECT_EQ(text.find(part), std::string::npos) << part << " in " << text;
  }
}

} // namespace
