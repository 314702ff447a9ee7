#pragma once

// The words of HTTP headers that the board's front and its page files both
// read: a Range, and the case-blind word and the trimmed value they are
// made of.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace board {

// Whether two words are the same but for the case of ASCII letters.
bool sameWord(std::string_view a, std::string_view b);
// The value without the spaces and tabs around it.
std::string_view trimmed(std::string_view s);

// The one kind of Range the board answers: "bytes=A-B", "bytes=A-" or
// "bytes=-N". Anything else (several ranges, another unit, B before A) is
// nullopt, and the whole file is sent.
struct ByteRange {
  std::uint64_t first = 0; // for a suffix, its length
  std::optional<std::uint64_t> last;
  bool suffix = false;
};
std::optional<ByteRange> parseByteRange(std::string_view header);
// The first and last byte of a body of `size` that the range takes, cut to
// the body; nullopt when it takes none of them (416).
std::optional<std::pair<std::size_t, std::size_t>>
rangeWithin(const ByteRange &range, std::size_t size);

} // namespace board
