#include "shell/board_line.h"

#include <cstdio>

std::string shellWord(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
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
