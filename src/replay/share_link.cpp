/*
 * Converts a recording between events, packed bytes and script text, and carries bytes as
 * base64url. packRecording and unpackRecording mirror each other: version, flags, then seed and
 * best if flagged, the count, all gaps between ticks, all keys, and the gap to the close if
 * flagged. Neither stores whether a key went down or up; both start with all keys up and flip a
 * key at each change. The two must therefore change together. No state outlives a call.
 */
#include "replay/share_link.h"

#include "platform/api/key_codes.h"

#include <array>
#include <cstdint>
#include <optional>

namespace replay {

namespace {

constexpr std::uint8_t kVersion = 1;
constexpr std::uint8_t kHasSeed = 1;
constexpr std::uint8_t kHasBest = 2;
constexpr std::uint8_t kCloses = 4;
constexpr std::uint8_t kKnownFlags = kHasSeed | kHasBest | kCloses;

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 goes out as 0xac
// 0x02.
void putNumber(std::string &out, std::uint32_t value) {
  while (value >= 0x80) {
    out += static_cast<char>((value & 0x7f) | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

// Reads what putNumber wrote: five bytes at most, and the shortest form, so
// that every recording has one packed form.
bool takeNumber(std::string_view &in, std::uint32_t &value) {
  value = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (in.empty())
      return false;
    const auto byte = static_cast<std::uint8_t>(in.front());
    in.remove_prefix(1);
    // The fifth byte has room for the top 4 of 32 bits; a larger value, or the mark of a sixth
    // byte, is refused.
    if (shift == 28 && byte > 0x0f)
      return false;
    value |= static_cast<std::uint32_t>(byte & 0x7f) << shift;
    // A last byte of 0 adds nothing, so 0x80 0x00 is refused as a longer spelling of 0, which is
    // the single byte 0x00.
    if ((byte & 0x80) == 0)
      return byte != 0 || shift == 0;
  }
  return false;
}

std::string keyName(std::uint8_t code) {
  for (const platform::KeyName &name : platform::kKeyNames)
    if (name.key == code)
      return std::string(name.name);
  return std::to_string(code);
}

bool broken(std::string &error, const std::string &what) {
  error = "the shared recording is damaged: " + what;
  return false;
}

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int sextet(char c) {
  const std::size_t at = kAlphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

} // namespace

std::string packRecording(const ScriptHeader &header,
                          const std::vector<Event> &events) {
  std::string ticks;
  std::string keys;
  std::array<bool, platform::kKeyCount> down{};
  std::optional<std::uint32_t> close;
  std::uint32_t last = 0;
  for (const Event &e : events) {
    if (e.action == Action::Close) {
      // Events after the first close are dropped.
      close = e.tick;
      break;
    }
    bool &held = down[e.scanCode];
    // Skips a change to the state the key is already in. `last` stays put, so the next gap spans
    // the skipped event: down at 10, down at 12 and up at 15 give gaps 10 and 5.
    if (held == (e.action == Action::Down))
      continue;
    held = !held;
    putNumber(ticks, e.tick - last);
    last = e.tick;
    keys += static_cast<char>(e.scanCode);
  }
  std::string out;
  out += static_cast<char>(kVersion);
  out +=
      static_cast<char>((header.seed ? kHasSeed : 0) |
                        (header.best ? kHasBest : 0) | (close ? kCloses : 0));
  if (header.seed)
    putNumber(out, *header.seed);
  if (header.best) {
    // Zigzag: a small best, negative or not, stays short.
    const auto best = static_cast<std::uint32_t>(*header.best);
    // The shift is done unsigned, and the xor flips all bits of a negative: 3 becomes 6 and -3
    // becomes 5. unpackRecording undoes it.
    putNumber(out, (best << 1) ^ (*header.best < 0 ? 0xffffffffu : 0u));
  }
  putNumber(out, static_cast<std::uint32_t>(keys.size()));
  // The gaps apart from the keys: each kind alone deflates far better.
  out += ticks;
  out += keys;
  if (close)
    putNumber(out, *close - last);
  return out;
}

bool unpackRecording(std::string_view packed, ScriptHeader &header,
                     std::vector<Event> &events, std::string &error) {
  header = {};
  events.clear();
  if (packed.size() < 3)
    return broken(error, "it is too short");
  if (static_cast<std::uint8_t>(packed[0]) != kVersion)
    return broken(error,
                  "it is of an unknown version " +
                      std::to_string(static_cast<std::uint8_t>(packed[0])));
  const auto flags = static_cast<std::uint8_t>(packed[1]);
  if ((flags & ~kKnownFlags) != 0)
    return broken(error, "it has unknown flags");
  packed.remove_prefix(2);
  std::uint32_t number = 0;
  if ((flags & kHasSeed) != 0) {
    if (!takeNumber(packed, number))
      return broken(error, "its seed is cut short or malformed");
    header.seed = number;
  }
  if ((flags & kHasBest) != 0) {
    if (!takeNumber(packed, number))
      return broken(error, "its best score is cut short or malformed");
    header.best =
        static_cast<std::int32_t>((number >> 1) ^ (0u - (number & 1)));
  }
  std::uint32_t count = 0;
  if (!takeNumber(packed, count))
    return broken(error, "its count of key changes is cut short");
  // Each change takes at least a byte for its gap and one for its key.
  if (count > packed.size() / 2)
    return broken(error, "it claims " + std::to_string(count) +
                             " key changes but is cut short");
  // `count` was held to half the remaining bytes above, so a false count cannot reserve much
  // memory.
  std::vector<std::uint32_t> ticks;
  ticks.reserve(count);
  // 64 bits, so adding a full 32-bit gap cannot wrap before the range check.
  std::uint64_t tick = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!takeNumber(packed, number))
      return broken(error, "a tick is cut short or malformed");
    tick += number;
    // A first gap of 0 would give tick 0 and is refused; later ones may be 0, for several keys
    // changing in the same tick.
    if (tick < 1 || tick > kMostTick)
      return broken(error, "a tick is out of range");
    ticks.push_back(static_cast<std::uint32_t>(tick));
  }
  // Gaps may take more than a byte, so the earlier check did not prove that the keys are all here.
  if (packed.size() < count)
    return broken(error, "its keys are cut short");
  std::array<bool, platform::kKeyCount> down{};
  events.reserve(count + 1);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto key = static_cast<std::uint8_t>(packed[i]);
    down[key] = !down[key];
    events.push_back({ticks[i], down[key] ? Action::Down : Action::Up, key});
  }
  packed.remove_prefix(count);
  if ((flags & kCloses) != 0) {
    if (!takeNumber(packed, number))
      return broken(error, "its close is cut short or malformed");
    // Goes on from the last change, or from 0 when there was none.
    tick += number;
    if (tick < 1 || tick > kMostTick)
      return broken(error, "its close is out of range");
    events.push_back({static_cast<std::uint32_t>(tick), Action::Close, 0});
  }
  if (!packed.empty())
    return broken(error, "it has bytes past its end");
  return true;
}

std::string scriptText(const ScriptHeader &header,
                       const std::vector<Event> &events) {
  std::string text;
  if (header.seed)
    text += "seed " + std::to_string(*header.seed) + '\n';
  if (header.best)
    text += "best " + std::to_string(*header.best) + '\n';
  // One line per tick and action, downs first, as the recorder writes them.
  for (std::size_t i = 0; i < events.size();) {
    // A group is a run of neighbours with the same tick, so the events must come in tick order.
    const std::uint32_t tick = events[i].tick;
    std::size_t end = i;
    while (end < events.size() && events[end].tick == tick)
      ++end;
    for (const Action action : {Action::Down, Action::Up, Action::Close}) {
      // Stays empty when no event has this action, and then no line is written. A close puts its
      // own word here, since it has no keys: `120 close`.
      std::string line;
      for (std::size_t j = i; j < end; ++j)
        if (events[j].action == action && action != Action::Close)
          line += ' ' + keyName(events[j].scanCode);
        else if (events[j].action == action)
          line = " close";
      if (line.empty())
        continue;
      text += std::to_string(tick) +
              (action == Action::Down ? " down"
               : action == Action::Up ? " up"
                                      : "") +
              line + '\n';
    }
    i = end;
  }
  return text;
}

std::string toBase64Url(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() * 4 + 2) / 3);
  std::uint32_t bits = 0;
  int held = 0;
  for (const char c : bytes) {
    bits = (bits << 8) | static_cast<std::uint8_t>(c);
    held += 8;
    while (held >= 6) {
      held -= 6;
      text += kAlphabet[(bits >> held) & 63];
    }
  }
  // Zeros fill the last character: the byte 0x4d gives `T` for its top six bits and `Q` for the
  // remaining 01 as 010000.
  if (held > 0)
    text += kAlphabet[(bits << (6 - held)) & 63];
  return text;
}

bool fromBase64Url(std::string_view text, std::string &bytes) {
  bytes.clear();
  // A lone last character carries 6 bits, too few for a byte.
  if (text.size() % 4 == 1)
    return false;
  bytes.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    const int value = sextet(c);
    if (value < 0)
      return false;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes += static_cast<char>((bits >> held) & 0xff);
    }
  }
  // The bits left over pad the last byte and must be zero.
  return (bits & ((1u << held) - 1)) == 0;
}

bool watchFragment(std::string_view link, std::string_view &fragment) {
  const std::size_t at = link.find(kWatchMark);
  if (at == std::string_view::npos)
    return false;
  // Empty when nothing follows the mark, and still a success; readFragment refuses it.
  fragment = link.substr(at + kWatchMark.size());
  return true;
}

bool looksLikeLink(std::string_view word) {
  // Only the start of the word is looked at; a web address without a recording passes here and
  // fails in watchFragment.
  return word.starts_with("https://") || word.starts_with("http://") ||
         word.starts_with(kWatchMark);
}

} // namespace replay
