// Where things are on the screen: the sea, its floor and walls, the depths
// the net and the food pass, the fisher's walkway and the title menu. All in
// pixels, y growing downwards.
#pragma once

#include "platform/api/platform.h"

#include <cstdint>

// --- the screen --------------------------------------------------------------

// 800 x 600, the size the platform shows.
using platform::kScreenHeight;
using platform::kScreenWidth;

// --- the fisher --------------------------------------------------------------

// The walkway along the top, and where a round puts the fisher on it.
constexpr std::int32_t kFisherY = 75;
constexpr std::int32_t kFisherStartX = kScreenWidth / 2;
// A step right is taken only from x up to 797, a step left only from x down
// to 3; with 5-pixel steps from 400 the fisher stays within 0 to 800.
constexpr std::int32_t kFisherStepsRightUpTo = 797;
constexpr std::int32_t kFisherStepsLeftFrom = 3;

// --- the net and the food ----------------------------------------------------

// A thrown net and a dropped pellet enter the water here, and a rising net
// splashes out of it here.
constexpr std::int32_t kWaterLineY = 150;
// A sinking net turns back at this depth ...
constexpr std::int32_t kNetTurnsAtY = 500;
// ... and is hauled in, its catch scored, once it has risen to this one.
constexpr std::int32_t kNetHauledAtY = 100;

// --- the sea -----------------------------------------------------------------

// A swimming fish turns at these walls and stays between the top and the
// bottom of the sea.
constexpr std::int32_t kSeaLeftWall = 50;
constexpr std::int32_t kSeaRightWall = 760;
constexpr std::int32_t kSeaTop = 180;
constexpr std::int32_t kSeaBottom = 570;
// Sinking eggs settle here.
constexpr std::int32_t kSeaFloor = 580;
// A round's READY wave lays its eggs on the floor between these.
constexpr std::int32_t kReadyEggsFromX = 100;
constexpr std::int32_t kReadyEggsToX = 700;

// --- the title menu ----------------------------------------------------------

// Three buttons one under another (Start, Highscore, Exit), and the cursor to
// the left of the chosen one. A button's picture is about 240 x 40: the box
// a tap on the picture counts for that button (the window's touch controls
// are handed these places at the program's start).
constexpr std::int32_t kMenuItems = 3;
constexpr std::int32_t kMenuButtonWidth = 240;
constexpr std::int32_t kMenuButtonHeight = 40;
constexpr std::int32_t kMenuButtonX = 280;
constexpr std::int32_t kMenuCursorX = 230;
constexpr std::int32_t kMenuTopY = 370;
constexpr std::int32_t kMenuSpacing = 50;
