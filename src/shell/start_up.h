// Start-up and end of the program, around the frame loop.
#pragma once

// Library, screen, font, colour, pictures, sounds and the stored best score.
// A failing library shows at the first presentation of the loop; false then,
// so that the program can say it did not start.
bool startGame();
// Ends the library; the program then returns 0.
void endGame();
