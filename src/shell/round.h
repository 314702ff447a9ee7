// A round's start and end, the two one-tick scenes around the play ticks.
#pragma once

// The SceneRoundStart handler: empties the sea, puts the fisher back and
// starts the round clock.
void startRound();
// The SceneRoundEnd handler: keeps a new best, stops the play music.
void endRound();
