// Food pellets: W drops one below the fisher; the first fish it touches eats
// it and grows a stage.
#pragma once

void dropFood();
void feedFish();
void movePellets();
void drawPellets();

// Round-start values; part of resetFisher.
void resetFood();