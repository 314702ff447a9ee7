#include "sim/json.h"

#include <charconv>
#include <cmath>

namespace sim {

namespace {

// Length of the valid UTF-8 sequence at the start of `s`, 0 if none.
std::size_t utf8SequenceLength(std::string_view s) {
  const auto at = [&](std::size_t i) {
    return static_cast<unsigned char>(s[i]);
  };
  const unsigned char lead = at(0);
  std::size_t length;
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (lead < 0x80)
    return 1;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0)
      low = 0xa0; // overlong
    if (lead == 0xed)
      high = 0x9f; // surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0)
      low = 0x90; // overlong
    if (lead == 0xf4)
      high = 0x8f; // above U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < length || at(1) < low || at(1) > high)
    return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (at(i) < 0x80 || at(i) > 0xbf)
      return 0;
  return length;
}

} // namespace

void appendInteger(std::string &out, std::int64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

void appendFloat(std::string &out, float value) {
  const double exact = value;
  if (!std::isfinite(exact)) {
    out += "null";
    return;
  }
  if (exact == 0.0 && std::signbit(exact)) {
    out += "-0.0";
    return;
  }
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, exact);
  out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

void appendString(std::string &out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else if (const std::size_t n = utf8SequenceLength(text); n > 0) {
      out.append(text.substr(0, n));
      text.remove_prefix(n);
      continue;
    } else {
      out += "\\ufffd";
    }
    text.remove_prefix(1);
  }
  out += '"';
}

} // namespace sim
