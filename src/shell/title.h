// The title screen: music, the three-button menu and its cursor.
#pragma once

// The SceneTitle handler: keeps the title music going, then the menu.
void titleScene();
void titleMenu();
