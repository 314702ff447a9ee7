// The round end, which keeps a new best, and the result screen.
#pragma once

#include "shell/hiscore_file.h"

// The SceneRoundEnd handler: keeps a new best, stops the play music.
void endRound();
// The SceneResult handler.
void resultScreen();

void resetResultState();
