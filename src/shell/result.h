// The result screen, after a round or from the title's Highscore entry.
#pragma once

// The SceneResult handler.
void resultScreen();
