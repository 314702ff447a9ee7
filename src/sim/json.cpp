#include "sim/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
#if defined(__cpp_lib_to_chars)
  const char *end = std::to_chars(digits, digits + sizeof digits, exact).ptr;
#else
  const char *end = shortestDecimal(digits, exact);
#endif
  out.append(digits, static_cast<std::size_t>(end - digits));
}

namespace {

// A decimal in scientific form: digits d.ddd, times ten to the exponent.
struct Decimal {
  bool negative = false;
  char digits[20] = {};
  int count = 0;
  int exponent = 0;
};

// From printf's "-d.ddde+XX".
Decimal parseScientific(const char *text) {
  Decimal d;
  d.negative = *text == '-';
  if (d.negative)
    ++text;
  for (; *text != 'e'; ++text)
    if (*text != '.')
      d.digits[d.count++] = *text;
  d.exponent = std::atoi(text + 1);
  return d;
}

// As printf's "%e" writes it, with no sign: "d.ddde+XX", at least two
// exponent digits (a double's exponent has at most three). Returns the length.
int writeScientific(char *out, const Decimal &d) {
  int length = 0;
  out[length++] = d.digits[0];
  if (d.count > 1) {
    out[length++] = '.';
    for (int i = 1; i < d.count; ++i)
      out[length++] = d.digits[i];
  }
  out[length++] = 'e';
  out[length++] = d.exponent < 0 ? '-' : '+';
  const int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
  if (magnitude >= 100)
    out[length++] = static_cast<char>('0' + magnitude / 100);
  out[length++] = static_cast<char>('0' + magnitude / 10 % 10);
  out[length++] = static_cast<char>('0' + magnitude % 10);
  return length;
}

bool readsBackAs(const Decimal &d, double value) {
  char text[40];
  text[0] = '-';
  text[1 + writeScientific(text + 1, d)] = '\0';
  return std::strtod(d.negative ? text : text + 1, nullptr) == value;
}

// The same number of digits, one unit up in the last.
Decimal oneUp(Decimal d) {
  int i = d.count - 1;
  while (i >= 0 && d.digits[i] == '9')
    d.digits[i--] = '0';
  if (i >= 0) {
    ++d.digits[i];
  } else {
    d.digits[0] = '1';
    ++d.exponent;
  }
  return d;
}

} // namespace

char *shortestDecimal(char *out, double value) {
  // printf rounds correctly, so the first precision whose digits read back
  // as the value gives the shortest digits, and the nearest ones among the
  // shortest: the digits std::to_chars picks. At a power of two the doubles
  // below lie twice as close as those above, so the nearest digits may land
  // just too far below where the next ones up still read back.
  char scientific[40];
  Decimal d;
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(scientific, sizeof scientific, "%.*e", precision - 1, value);
    d = parseScientific(scientific);
    const double nearest = std::strtod(scientific, nullptr);
    if (nearest == value)
      break;
    if (std::fabs(nearest) < std::fabs(value)) {
      const Decimal up = oneUp(d);
      if (readsBackAs(up, value)) {
        d = up;
        break;
      }
    }
  }

  char fixed[400];
  int length = 0;
  if (d.exponent >= d.count - 1) {
    // A whole number: its exact digits, as printf's "%.0f" writes them (not
    // the shortest ones padded with zeros); as long either way.
    length = std::snprintf(fixed, sizeof fixed, "%.0f", std::fabs(value));
  } else if (d.exponent >= 0) {
    std::memcpy(fixed, d.digits, static_cast<std::size_t>(d.exponent + 1));
    length = d.exponent + 1;
    fixed[length++] = '.';
    for (int i = d.exponent + 1; i < d.count; ++i)
      fixed[length++] = d.digits[i];
  } else {
    fixed[length++] = '0';
    fixed[length++] = '.';
    for (int i = 0; i < -d.exponent - 1; ++i)
      fixed[length++] = '0';
    std::memcpy(fixed + length, d.digits, static_cast<std::size_t>(d.count));
    length += d.count;
  }

  const int scientificLength = writeScientific(scientific, d);
  if (d.negative)
    *out++ = '-';
  if (length <= scientificLength) {
    std::memcpy(out, fixed, static_cast<std::size_t>(length));
    return out + length;
  }
  std::memcpy(out, scientific, static_cast<std::size_t>(scientificLength));
  return out + scientificLength;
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
