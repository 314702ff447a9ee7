/*
 * Turns script text into events through one line parser with two feeders: parseScript walks text
 * in memory, readScript pulls chunks from a stream. Both make a LineReader, which carries the line
 * number and the last tick from line to line, skips blank lines and comments, and passes the rest
 * to parseLine. That splits off fields, checks the tick order and appends one event per key. The
 * first bad line stops the run with a message that carries its number. The number, key-name and
 * quoting helpers hold no state.
 */
#include "replay/script.h"

#include "platform/api/key_codes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace replay {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Splits off the next field; empty when the line has no more.
std::string_view nextField(std::string_view &rest) {
  // `rest` keeps the blanks after the field, which the next call skips. An empty result therefore
  // means that only blanks were left.
  std::size_t start = 0;
  while (start < rest.size() && isBlank(rest[start]))
    ++start;
  std::size_t end = start;
  while (end < rest.size() && !isBlank(rest[end]))
    ++end;
  const std::string_view field = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return field;
}

bool fail(std::string &error, std::size_t line, const std::string &what) {
  error = "script line " + std::to_string(line) + ": " + what;
  return false;
}

// A `seed N` or `best N` line. Headers describe the whole game, so they may
// only come before the first event, once each.
bool parseHeader(std::string_view name, std::string_view rest, std::size_t line,
                 bool afterEvents, ScriptHeader &header, std::string &error) {
  if (afterEvents)
    return fail(error, line,
                "the header line " + std::string(name) +
                    " comes after an event; headers must come first");
  // Each optional doubles as the mark that its header was seen, so a header passed in already
  // filled makes the first such line count as a second.
  if ((name == "seed" && header.seed) || (name == "best" && header.best))
    return fail(error, line,
                "the header line " + std::string(name) + " is given twice");
  const std::string_view number = nextField(rest);
  const std::string_view extra = nextField(rest);
  if (!extra.empty())
    return fail(error, line,
                std::string(name) + " takes one number, got " +
                    quoteField(extra) + " after it");
  if (name == "seed") {
    std::uint64_t seed = 0;
    if (!parseDecimal(number, UINT32_MAX, seed))
      return fail(error, line,
                  "the seed " + quoteField(number) +
                      " is not a whole number from 0 to 4294967295");
    header.seed = static_cast<std::uint32_t>(seed);
  } else {
    std::int32_t best = 0;
    if (!parseSigned32(number, best))
      return fail(error, line,
                  "the best score " + quoteField(number) +
                      " is not a whole number from -2147483648 to "
                      "2147483647");
    header.best = best;
  }
  return true;
}

// One non-blank, non-comment line; appends its events.
bool parseLine(std::string_view rest, std::size_t line,
               std::uint32_t &previousTick, std::vector<Event> &events,
               ScriptHeader &header, std::string &error) {
  const std::string_view tickField = nextField(rest);
  // Headers have no tick, so they are told apart before the number is parsed. Ticks start at 1, so
  // a previous tick of 0 means no event line has been seen yet.
  if (tickField == "seed" || tickField == "best")
    return parseHeader(tickField, rest, line, previousTick != 0, header, error);
  std::uint64_t tick = 0;
  if (!parseDecimal(tickField, kMostTick, tick))
    return fail(error, line,
                "the tick " + quoteField(tickField) +
                    " is not a whole number from 1 to " +
                    std::to_string(kMostTick) + " (a day of play)");
  if (tick == 0)
    return fail(error, line, "the tick is 0; ticks count from 1");
  // An equal tick passes, since a tick with both downs and ups needs two lines.
  if (tick < previousTick)
    return fail(error, line,
                "tick " + std::to_string(tick) + " comes after tick " +
                    std::to_string(previousTick) +
                    "; lines must be in tick order");

  const std::string_view actionField = nextField(rest);
  Action action;
  if (actionField == "down")
    action = Action::Down;
  else if (actionField == "up")
    action = Action::Up;
  else if (actionField == "close")
    action = Action::Close;
  else if (actionField.empty())
    return fail(error, line, "an action (down, up or close) is missing");
  else
    return fail(error, line,
                "unknown action " + quoteField(actionField) +
                    " (down, up or close)");

  const auto at = static_cast<std::uint32_t>(tick);
  previousTick = at;
  if (action == Action::Close) {
    const std::string_view extra = nextField(rest);
    if (!extra.empty())
      return fail(error, line,
                  "close takes no arguments, got " + quoteField(extra));
    events.push_back(Event{at, action, 0});
    return true;
  }

  // Runs until nextField comes back empty, one event per key, all with the same tick and action:
  // `12 down Z Left` gives two.
  std::size_t keys = 0;
  for (std::string_view key = nextField(rest); !key.empty();
       key = nextField(rest), ++keys) {
    const int code = keyFromName(key);
    if (code < 0)
      return fail(error, line,
                  "unknown key " + quoteField(key) +
                      " (a key name such as Z or Left, or a scan code from 0 "
                      "to " +
                      std::to_string(platform::kKeyCount - 1) + ")");
    events.push_back(Event{at, action, static_cast<std::uint8_t>(code)});
  }
  if (keys == 0)
    return fail(error, line,
                std::string(actionField) + " needs at least one key");
  return true;
}

} // namespace

bool parseDecimal(std::string_view text, std::uint64_t max,
                  std::uint64_t &value) {
  if (text.empty())
    return false;
  std::uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests v * 10 + digit > max without computing it, so nothing can wrap. With max 255 and v 25,
    // a digit 5 gives (255 - 5) / 10 = 25 and passes, while a 6 gives 24 and is refused. The first
    // half keeps max - digit from going below zero.
    if (digit > max || v > (max - digit) / 10)
      return false;
    v = v * 10 + digit;
  }
  // Written only on success, so a caller's value survives a refusal. Leading zeros are accepted.
  value = v;
  return true;
}

bool parseSigned32(std::string_view text, std::int32_t &value) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative)
    text.remove_prefix(1);
  std::uint64_t magnitude = 0;
  // The negative side reaches one further, so each sign has its own limit. The magnitude
  // 2147483648 does not fit in 32 signed bits, which is why it is negated as a 64-bit number and
  // narrowed after that.
  const std::uint64_t most = negative ? 2147483648u : 2147483647u;
  if (!parseDecimal(text, most, magnitude))
    return false;
  value = negative
              ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
              : static_cast<std::int32_t>(magnitude);
  return true;
}

int keyFromName(std::string_view name) {
  // Names win over numbers: a table name spelled in digits would be taken before the scan code of
  // that value.
  for (const platform::KeyName &k : platform::kKeyNames)
    if (k.name == name)
      return k.key;
  std::uint64_t code = 0;
  if (parseDecimal(name, platform::kKeyCount - 1, code))
    return static_cast<int>(code);
  return -1;
}

bool parseScript(std::string_view text, std::vector<Event> &events,
                 std::string &error) {
  ScriptHeader ignored;
  return parseScript(text, events, ignored, error);
}

namespace {

// What parseScript and readScript share: one line of text at a time.
class LineReader {
public:
  LineReader(ScriptHeader &header, std::string &error)
      : header_(header), error_(error) {}

  // A line without its newline; appends its events.
  bool line(std::string_view text, std::vector<Event> &events) {
    // Counted before blank lines and comments are skipped, so messages give the line's place in
    // the whole text.
    ++number_;
    // A last line without a newline may still carry its CR.
    if (!text.empty() && text.back() == '\r')
      text.remove_suffix(1);
    std::size_t first = 0;
    while (first < text.size() && isBlank(text[first]))
      ++first;
    if (first == text.size() || text[first] == '#')
      return true;
    return parseLine(text, number_, previousTick_, events, header_, error_);
  }

private:
  ScriptHeader &header_;
  std::string &error_;
  std::uint32_t previousTick_ = 0;
  std::size_t number_ = 0;
};

} // namespace

bool parseScript(std::string_view text, std::vector<Event> &events,
                 ScriptHeader &header, std::string &error) {
  LineReader reader(header, error);
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size()
                                                         : newline + 1);
    if (!reader.line(line, events))
      return false;
  }
  return true;
}

bool readScript(std::FILE *in, std::string_view name, ScriptHeader &header,
                std::string &error,
                const std::function<void(const Event &)> &each) {
  LineReader reader(header, error);
  std::vector<Event> events;
  // Called after a whole line has parsed, so a bad line hands on none of its events, and `events`
  // holds one line's worth at most.
  const auto handOn = [&] {
    for (const Event &e : events)
      each(e);
    events.clear();
  };
  // The unfinished line at the end of what has been read so far.
  std::string pending;
  char chunk[1 << 16];
  std::size_t total = 0;
  for (;;) {
    // One byte more than allowed tells an input that is too long.
    const std::size_t wanted =
        std::min(sizeof chunk, kMostScriptBytes + 1 - total);
    // `total` is at most kMostScriptBytes here, so `wanted` is at least 1 and a count of 0 means
    // the end or a read error, told apart after the loop.
    const std::size_t got = std::fread(chunk, 1, wanted, in);
    if (got == 0)
      break;
    total += got;
    if (total > kMostScriptBytes) {
      error = "the script " + std::string(name) + " is longer than " +
              std::to_string(kMostScriptBytes >> 20) + " MiB";
      return false;
    }
    std::string_view rest(chunk, got);
    for (std::size_t newline = rest.find('\n');
         newline != std::string_view::npos; newline = rest.find('\n')) {
      bool good;
      // A line that lies whole inside the chunk is parsed in place. One that began in an earlier
      // chunk is first joined to its start: `12 do` and then `wn Z` become one line.
      if (pending.empty()) {
        good = reader.line(rest.substr(0, newline), events);
      } else {
        pending.append(rest.substr(0, newline));
        good = reader.line(pending, events);
        pending.clear();
      }
      if (!good)
        return false;
      handOn();
      rest.remove_prefix(newline + 1);
    }
    pending.append(rest);
  }
  // Checked before the last line is parsed, since after a failed read `pending` may be a line cut
  // in the middle.
  if (std::ferror(in) != 0) {
    error = "cannot read the script " + std::string(name) + ": " +
            std::strerror(errno);
    return false;
  }
  if (!pending.empty() && !reader.line(pending, events))
    return false;
  handOn();
  return true;
}

std::string quoteField(std::string_view field, std::size_t shown) {
  std::string quoted = "'";
  for (std::size_t i = 0; i < field.size() && i < shown; ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    // The backslash and the quote are escaped as well, so an escape or the closing quote cannot be
    // confused with the field's own text.
    if (c >= 0x20 && c < 0x7f && c != '\\' && c != '\'') {
      quoted += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      quoted += hex;
    }
  }
  if (field.size() > shown)
    quoted += "...";
  quoted += "'";
  return quoted;
}

} // namespace replay
