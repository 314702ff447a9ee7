// The one-line messages both backends print on standard error when something
// of the machine refuses; the game itself prints nothing.
#pragma once

#include <cstdio>

namespace platform::detail {

inline void complain(const char *what, const char *why) {
  std::fprintf(stderr, "seahaul: %s: %s\n", what, why);
}

} // namespace platform::detail
