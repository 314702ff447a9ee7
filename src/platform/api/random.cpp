#include "platform/api/platform.h"

#include <cstdint>
#include <random>

namespace platform {

void seedRandom(RandomState &random, std::uint32_t seed) {
  random.engine.seed(seed);
}

int randomUpTo(RandomState &random, int n) {
  // Multiply-and-shift instead of std::uniform_int_distribution: the result
  // must not depend on the standard library. A draw is taken even for n < 0
  // so that the stream of numbers keeps its shape.
  const std::uint64_t draw = random.engine();
  if (n < 0)
    return 0;
  return static_cast<int>(
      static_cast<std::uint32_t>((draw * (std::uint64_t(n) + 1)) >> 32));
}

} // namespace platform
