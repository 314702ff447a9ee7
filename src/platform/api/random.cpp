#include "platform/api/platform.h"

#include <cstdint>
#include <random>

namespace platform {

namespace {

// Both backends share this generator, so a replay in the simulator draws the
// same numbers as the game did.
std::mt19937 generator;

} // namespace

void seedRandom(std::uint32_t seed) { generator.seed(seed); }

int randomUpTo(int n) {
  // Multiply-and-shift instead of std::uniform_int_distribution: the result
  // must not depend on the standard library. A draw is taken even for n < 0
  // so that the stream of numbers keeps its shape.
  const std::uint64_t draw = generator();
  if (n < 0)
    return 0;
  return static_cast<int>(
      static_cast<std::uint32_t>((draw * (std::uint64_t(n) + 1)) >> 32));
}

} // namespace platform
