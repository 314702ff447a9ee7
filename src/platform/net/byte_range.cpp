/*
 * Turns the text of a Range header into byte positions in two steps. Parsing checks the spelling
 * alone, without knowing the body's length; fitting the result to a body comes second and can
 * still find nothing to send. The word helpers return or compare views, so the caller's text must
 * outlive them.
 */
#include "platform/net/byte_range.h"

#include <algorithm>

namespace board {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

} // namespace

bool sameWord(std::string_view a, std::string_view b) {
  // Lengths first: std::equal reads as many characters of b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

std::optional<ByteRange> parseByteRange(std::string_view header) {
  header = trimmed(header);
  const std::size_t eq = header.find('=');
  if (eq == std::string_view::npos || !sameWord(header.substr(0, eq), "bytes"))
    return std::nullopt;
  const std::string_view spec = trimmed(header.substr(eq + 1));
  const std::size_t dash = spec.find('-');
  if (dash == std::string_view::npos)
    return std::nullopt;
  // A number past 19 digits is as good as the largest: no body is so long.
  auto number = [](std::string_view digits) -> std::optional<std::uint64_t> {
    if (digits.empty() ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    std::uint64_t value = 0;
    // Nineteen digits cannot overflow 64 bits; a twentieth could.
    for (char c : digits.substr(0, 19))
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
    return digits.size() > 19 ? UINT64_MAX : value;
  };
  // Split at the first dash, so "0-1,5-9" leaves "1,5-9" behind it, which the digit check refuses.
  const std::string_view before = spec.substr(0, dash);
  const std::string_view after = spec.substr(dash + 1);
  ByteRange range;
  if (before.empty()) {
    const std::optional<std::uint64_t> length = number(after);
    if (!length)
      return std::nullopt;
    range.suffix = true;
    range.first = *length;
    return range;
  }
  const std::optional<std::uint64_t> first = number(before);
  if (!first)
    return std::nullopt;
  range.first = *first;
  if (!after.empty()) {
    range.last = number(after);
    if (!range.last || *range.last < *first)
      return std::nullopt;
  }
  return range;
}

std::optional<std::pair<std::size_t, std::size_t>>
rangeWithin(const ByteRange &range, std::size_t size) {
  // An empty body has no last byte, and size - 1 would wrap.
  if (size == 0)
    return std::nullopt;
  if (range.suffix) {
    if (range.first == 0)
      return std::nullopt;
    // Of 10 bytes, "-4" gives 6 to 9, and "-50" is cut to 0 to 9.
    const std::uint64_t length = std::min<std::uint64_t>(range.first, size);
    return std::pair{size - static_cast<std::size_t>(length), size - 1};
  }
  if (range.first >= size)
    return std::nullopt;
  // An open end becomes the last byte: "5-" of 10 bytes gives 5 to 9.
  const std::uint64_t last =
      std::min<std::uint64_t>(range.last.value_or(UINT64_MAX), size - 1);
  return std::pair{static_cast<std::size_t>(range.first),
                   static_cast<std::size_t>(last)};
}

} // namespace board
