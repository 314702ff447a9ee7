// The best score, its file "HiScore.dat", the round end and the result screen.
#pragma once

#include <cstdint>

// Reads "HiScore.dat" once at start-up.
void loadHiScore();
// The SceneRoundEnd handler: keeps a new best, stops the play music.
void endRound();
// The SceneResult handler.
void resultScreen();

// Writes the best score so that the file always holds either the old or the
// new value, even if the process dies half way. False when it could not.
bool saveHiScore(std::int32_t best);
