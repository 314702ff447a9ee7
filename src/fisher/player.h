// The fisher walking along the top, its animation, and the round's score.
#pragma once

// Round start of the whole fisher side: player, score, net, food.
void resetFisher();
void movePlayer();
void animatePlayer();
void drawPlayer();
void drawScore();
