// The scenes of the frame loop: the value of `game.scene` picks the handler
// that the next scene step runs.
#pragma once

#include <cstdint>

enum : std::int32_t {
  SceneTitle = 0,
  ScenePlay = 1,
  SceneResult = 2,
  SceneRoundStart = 3,
  SceneRoundEnd = 4,
  // 5 is no scene: nothing sets it, and the scene step runs nothing for it.
  SceneAllGone = 6,
};
