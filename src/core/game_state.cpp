/*
 * Holds the game's single state record and resets it together with the asset handles.
 */
#include "core/game_state.h"

#include "core/assets.h"

GameState game;

void resetGameState() {
  game = GameState{};
  forgetAssets();
}
