// The name a player goes by on the board of the day: one rule, which the
// board applies to every entry it takes and the page asks the game before
// it sends one (so a round kept to send later never waits on a name the
// board would refuse).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace entry {

inline constexpr std::size_t kMostNameCharacters = 16;

// The name trimmed of white space at both ends, or nothing with `why`: it
// must be UTF-8 of 1 to 16 characters of any script, with no control
// characters, no line breaks, no bidi overrides, embeddings or isolates, and
// no surrogates, and something in it must show: a name of nothing but
// characters drawn as nothing (zero widths, fillers, the blank braille
// pattern, tags, marks with nothing to sit on) is empty.
std::optional<std::string> acceptedName(std::string_view given,
                                        std::string &why);

// The same rule for a name as a page's text field holds it (UTF-16, where a
// surrogate may stand unpaired): empty when the board would take it, else
// its reason, in the same words.
std::string nameRefusal(std::u16string_view given);

} // namespace entry
