// The best score, its file "HiScore.dat", and the result screen.
#pragma once

#include <cstdint>

// Reads "HiScore.dat" once at start-up.
void loadHiScore();
// The SceneResult handler.
void resultScreen();

// Writes the best score so that the file always holds either the old or the
// new value, even if the process dies half way. False when it could not.
bool saveHiScore(std::int32_t best);
