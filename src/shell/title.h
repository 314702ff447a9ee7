// The title screen: music, the three-button menu and its cursor.
#pragma once

#include <cstdint>

// 0 Start, 1 Highscore, 2 Exit; never reset, so the cursor stays put.
extern std::int32_t menuSelection;

// The SceneTitle handler: keeps the title music going, then the menu.
void titleScene();
void titleMenu();

void resetTitleState();
