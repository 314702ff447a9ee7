// The frame loop: one iteration is one tick of the game. Each tick presents,
// processes the window messages, clears, reads the keyboard into the tick's
// input record, runs the handler of the current `game.scene`, presents again
// and tests the shortcut keys G and Escape.
#pragma once

// One iteration of the frame loop. False when the loop ends (at its first
// presentation, message processing or clearing).
bool runTick();
