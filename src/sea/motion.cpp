/*
 * Moves each live fish one step: x by its speed, a turn at the side walls, y by the course of its
 * kind, then the limits of the sea. Positions are whole numbers and speeds are floats, so a step
 * drops any fraction. playTick calls this before growFish, so the turns and curves read the age
 * before it goes up.
 */
#include "sea/motion.h"

#include "core/arena.h"
#include "sea/fish.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.1415; // the curves were tuned with this value

// Single-precision step, truncated toward zero, as the fish have always moved.
std::int32_t stepSingle(std::int32_t at, float speed) {
  const float moved = static_cast<float>(at) + speed;
  return static_cast<std::int32_t>(moved);
}

} // namespace

void moveFish() {
  for (Fish &f : game.fishPool) {
    if (f.alive != 1)
      continue;

    // Kinds past Shark (the O key) move as sharks do.
    const FishForm &form =
        kFishForms[std::clamp<std::int32_t>(f.kind, 0, kLastKind)];

    f.x = stepSingle(f.x, f.vx);

    if (form.swims &&
        (f.x <= kSeaLeftWall || f.x >= kSeaRightWall || f.age % 400 == 0)) {
      f.vx = -f.vx;
      f.mirrored = f.mirrored == 0 ? 1 : 0;
    }

    switch (form.course) {
    case Course::Straight:
      f.y = stepSingle(f.y, f.vy);
      break;
    case Course::TunaCurve: {
      const double a = f.age * kPi;
      double d = std::sin(a / 800.0) * static_cast<double>(f.vy) * 2.0;
      d = d * std::sin(a / 1600.0) * 2.0;
      d = d * std::sin(a / 500.0);
      // The cut is toward zero: from 300, a swing of -0.4 lifts the fish to 299, but +0.4 leaves
      // it at 300.
      f.y = static_cast<std::int32_t>(static_cast<double>(f.y) + d);
      break;
    }
    case Course::SharkCurve: {
      const double a = f.age * kPi;
      const double d = std::sin(a / 300.0) * static_cast<double>(f.vy) * 5.0;
      f.y = static_cast<std::int32_t>(static_cast<double>(f.y) + d);
      break;
    }
    }

    if (form.swims && f.age % 600 == 0)
      f.vy = -f.vy;

    if (form.swims && f.y <= kSeaTop) {
      f.vy = -f.vy;
      f.y = kSeaTop;
    }
    if (form.swims && f.y >= kSeaBottom) {
      f.vy = -f.vy;
      f.y = kSeaBottom;
      continue;
    }
    // y is not pulled back: an egg sinking from 579 comes to rest at 581.
    if (form.settles && f.y >= kSeaFloor)
      f.vy = 0.0f;
  }
}
