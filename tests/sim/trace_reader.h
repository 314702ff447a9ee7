// Reading traces back with a strict JSON parser (nlohmann/json): any text
// that is not valid JSON (bad escapes, raw control characters, broken UTF-8,
// trailing bytes) fails the test, and so does a key given twice in one
// object, so the tests also check that every line the simulator writes is
// JSON.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace simtest {

using Json = nlohmann::json;

// One line as JSON; false with `error` set when it is not, or when an
// object repeats a key (which the parser alone would let the last one win).
inline bool parseLine(std::string_view text, Json &out, std::string &error) {
  std::vector<std::set<std::string>> keys;
  std::string repeated;
  const Json::parser_callback_t watch = [&](int, Json::parse_event_t event,
                                            Json &parsed) {
    if (event == Json::parse_event_t::object_start)
      keys.emplace_back();
    else if (event == Json::parse_event_t::object_end)
      keys.pop_back();
    else if (event == Json::parse_event_t::key &&
             !keys.back().insert(parsed.get<std::string>()).second)
      repeated = parsed.get<std::string>();
    return true;
  };
  try {
    out = Json::parse(text.begin(), text.end(), watch);
  } catch (const Json::parse_error &e) {
    error = e.what();
    return false;
  }
  if (!repeated.empty()) {
    error = "repeated key " + repeated;
    return false;
  }
  return true;
}

// One trace: every line read as JSON; a line that is not fails the test.
inline std::vector<Json> readTrace(std::string_view text) {
  std::vector<Json> lines;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      ADD_FAILURE() << "trace line " << number << " has no newline";
      break;
    }
    Json line;
    std::string error;
    if (!parseLine(text.substr(0, end), line, error))
      ADD_FAILURE() << "trace line " << number << ": " << error;
    lines.push_back(std::move(line));
    text.remove_prefix(end + 1);
  }
  return lines;
}

} // namespace simtest
