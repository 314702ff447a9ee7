// How the net and the food tell whether they touch a fish: the distance
// between the centres in double precision against a whole-pixel limit.
// (Sharks measure otherwise, in 32-bit integer squares: sea/fish.cpp. The two
// agree on the screen but not for every input, so each keeps its own.)
#pragma once

#include <cmath>
#include <cstdint>

inline bool withinDistance(std::int32_t ax, std::int32_t ay, std::int32_t bx,
                           std::int32_t by, std::int32_t limit) {
  const double dx = static_cast<double>(ax) - bx;
  const double dy = static_cast<double>(ay) - by;
  return std::sqrt(dx * dx + dy * dy) <= limit;
}
