/*
 * Decides whether a name may stand on the board, through two entry points that share one rule. The
 * input is first turned into code points, from UTF-8 or UTF-16, and refused whole if malformed;
 * refusalOf then trims, counts and scans those points. acceptedName goes on to cut the trimmed
 * name out of the original bytes, while nameRefusal returns just the reason. Since the limits
 * apply to code points, not bytes or UTF-16 units, a name gets the same answer in either encoding.
 */
#include "entry/board_name.h"

#include <vector>

namespace entry {

namespace {

// Strict UTF-8 to code points: no overlong forms, no surrogates, nothing
// past U+10FFFF.
bool decodeUtf8(std::string_view text, std::vector<char32_t> &out) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      c = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      c = lead & 0x07u;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra, so a sequence cut short by the end of the text
    // is refused before the loop can read past it.
    if (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size())
      return false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u)
        return false;
      c = (c << 6) | (next & 0x3Fu);
    }
    // E0 80 80 has a valid lead and valid continuation bytes but yields 0, below 0x800, so this
    // check has to catch it. Two-byte overlong forms never get here: leads C0 and C1 are refused
    // above.
    if ((extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000) ||
        c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      return false;
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// UTF-16 to code points: false for a surrogate without its other half.
bool decodeUtf16(std::u16string_view text, std::vector<char32_t> &out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    if (unit < 0xD800 || unit > 0xDFFF) {
      out.push_back(unit);
      continue;
    }
    if (unit > 0xDBFF || i + 1 == text.size() || text[i + 1] < 0xDC00 ||
        text[i + 1] > 0xDFFF)
      return false;
    // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    out.push_back(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
    ++i;
  }
  return true;
}

constexpr const char *kNotText = "the name is not UTF-8 text";

bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Characters that turn the text around them: embeddings and overrides
// (U+202A to U+202E) and isolates (U+2066 to U+2069).
bool turnsText(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The rule on the name's characters: empty when it holds, else why not, and
// the kept characters [first, last) once trimmed.
std::string refusalOf(const std::vector<char32_t> &points, std::size_t &first,
                      std::size_t &last) {
  // Trimming comes before the scan, so a tab or newline at either end is dropped, while one
  // between kept characters is refused as a control character.
  first = 0;
  last = points.size();
  while (first < last && isWhiteSpace(points[first]))
    ++first;
  while (last > first && isWhiteSpace(points[last - 1]))
    --last;
  if (first == last)
    return "the name is empty";
  if (last - first > kMostNameCharacters)
    return "the name is longer than " + std::to_string(kMostNameCharacters) +
           " characters";
  for (std::size_t i = first; i < last; ++i) {
    if (isControl(points[i]))
      return "the name holds a control character";
    if (turnsText(points[i]))
      return "the name holds a character that turns the text's direction";
  }
  return {};
}

} // namespace

std::optional<std::string> acceptedName(std::string_view given,
                                        std::string &why) {
  std::vector<char32_t> points;
  if (!decodeUtf8(given, points)) {
    why = kNotText;
    return std::nullopt;
  }
  std::size_t first = 0;
  std::size_t last = 0;
  why = refusalOf(points, first, last);
  if (!why.empty())
    return std::nullopt;
  // The bytes of the kept characters, as given.
  std::size_t from = 0;
  std::size_t index = 0;
  std::size_t begin = 0;
  std::size_t end = given.size();
  // index counts characters while from counts bytes; the lead byte alone gives each length,
  // because decodeUtf8 has already passed the text. For a space, a two-byte letter and a space,
  // first is 1 and last is 2, so begin is 1 and end is 3.
  for (std::size_t i = 0; i <= points.size(); ++i) {
    if (index == first)
      begin = from;
    if (index == last) {
      end = from;
      break;
    }
    if (i == points.size())
      break;
    const auto lead = static_cast<unsigned char>(given[from]);
    from += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    ++index;
  }
  return std::string(given.substr(begin, end - begin));
}

std::string nameRefusal(std::u16string_view given) {
  std::vector<char32_t> points;
  if (!decodeUtf16(given, points))
    return kNotText;
  std::size_t first = 0;
  std::size_t last = 0;
  return refusalOf(points, first, last);
}

} // namespace entry
