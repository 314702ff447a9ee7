// The asset catalogue filled with stand-in handles that name nothing loaded:
// each entry has its own, so the recorded calls say which picture, sound or
// font the game used, and no test depends on the data folders.
#pragma once

#include "core/assets.h"
#include "platform/api/platform.h"

namespace support {

// Tile i of a sheet is base + i.
constexpr platform::Handle kEggBase = 100;
constexpr platform::Handle kYoungBase = 110;
constexpr platform::Handle kTunaBase = 120;
constexpr platform::Handle kSharkBase = 130;
constexpr platform::Handle kNetBase = 140;
constexpr platform::Handle kPlayerBase = 150;

// Over whatever start-up loaded, if it ran.
inline void useStandInAssets() {
  for (int i = 0; i < 4; ++i) {
    assets.eggTiles[i] = kEggBase + i;
    assets.youngFishTiles[i] = kYoungBase + i;
    assets.tunaTiles[i] = kTunaBase + i;
    assets.sharkTiles[i] = kSharkBase + i;
  }
  for (int i = 0; i < 2; ++i)
    assets.netTiles[i] = kNetBase + i;
  for (int i = 0; i < 12; ++i)
    assets.playerTiles[i] = kPlayerBase + i;
  assets.backImage = 200;
  assets.foodImage = 201;
  assets.titleImage = 202;
  assets.startImage = 203;
  assets.highscoreImage = 204;
  assets.exitImage = 205;
  assets.cursorImage = 206;
  assets.gameoverImage = 207;
  assets.playMusic = 300;
  assets.whistleSound = 301;
  assets.foodSound = 302;
  assets.throwSound = 303;
  assets.haulSound = 304;
  assets.sharkSound = 305;
  assets.titleMusic = 306;
  assets.applauseSound = 307;
  assets.confirmSound = 308;
  assets.readyFont = 400;
  assets.white = platform::colourFromRgb(255, 255, 255);
}

} // namespace support
