/*
 * Turns a recorded round into the text a player is shown: a curl command to paste when the kept
 * name is accepted, else advice on keeping one. Quoting goes in two layers: jsonString makes the
 * link and the name strings of the body, then shellWord wraps the whole body as one argument. The
 * command is only built as text here, not run.
 */
#include "shell/board_line.h"

#include "entry/board_name.h"

#include <cstdio>

std::string shellWord(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    // A POSIX shell has no escape inside single quotes, so it's becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
    // characters in the test below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string boardCommand(std::string_view address, std::string_view link,
                         std::string_view name, std::int32_t score) {
  std::string origin(address);
  while (!origin.empty() && origin.back() == '/')
    origin.pop_back();
  const std::string body = "{\"link\":" + jsonString(link) +
                           ",\"name\":" + jsonString(name) +
                           ",\"score\":" + std::to_string(score) + "}";
  return "curl -sS -X POST " + shellWord(origin + "/api/rounds") +
         " -H 'Content-Type: application/json' --data-binary " +
         shellWord(body);
}

std::string boardLineText(const BoardRound &round) {
  // Stands when no name is kept; for a refused name, the reason from acceptedName is put in its
  // place.
  std::string why = "no name is kept for it yet";
  std::optional<std::string> name;
  if (round.name) {
    name = entry::acceptedName(*round.name, why);
    if (!name)
      why = "the name kept for it is refused (" + why + ")";
  }
  // The command carries the name as acceptedName returned it, which need not be the text the
  // settings hold.
  if (name)
    return "seahaul: to put this round (score " + std::to_string(round.score) +
           ") on the board at " + std::string(round.address) + ", run:\n  " +
           boardCommand(round.address, round.link, *name, round.score) + "\n";
  const std::string file =
      std::string(round.settingsPath) +
      (round.settingsFileExists ? "" : ", a file it makes");
  return "seahaul: the board at " + std::string(round.address) +
         " shows a name with each round, and " + why +
         ". Keep yours with seahaul --board-name NAME (1 to 16 characters; "
         "it goes under [board] in " +
         file +
         "): the rounds of the sea of the day you record from then on end "
         "with the line that puts them on the board.\n";
}
