// The hash that tells one recording from another: the same round sent twice
// is stored once.
#pragma once

#include <string>
#include <string_view>

namespace board {

// SHA-256 of the packed recording, in lower-case hex.
std::string recordingHash(std::string_view packed);

} // namespace board
