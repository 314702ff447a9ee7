// Program start-up, the frame loop (one iteration is one tick of the game),
// the scene machine, the key hold counters and the round start.
#pragma once

#include <cstdint>

enum : std::int32_t {
  SceneTitle = 0,
  ScenePlay = 1,
  SceneResult = 2,
  SceneRoundStart = 3,
  SceneRoundEnd = 4,
  SceneAllGone = 6,
};

// DirectInput keyboard scan codes of the keys the game reads.
enum : int {
  KeyEscape = 1,
  KeyQ = 16,
  KeyW = 17,
  KeyO = 24,
  KeyP = 25,
  KeyG = 34,
  KeyZ = 44,
  KeyUp = 200,
  KeyLeft = 203,
  KeyRight = 205,
  KeyDown = 208,
};

// The scene the next scene step runs.
extern std::int32_t Scene;
// Consecutive ticks each key has been down, 0 while it is up.
extern std::int32_t KeyHoldCounters[256];
// The scene whose handler ran in the previous tick's scene step (-1 before
// the first), so a handler can tell the first tick of a visit.
extern std::int32_t previousScene;

// Steps 1-9 of start-up: library, screen, font, colour, pictures, sounds and
// the stored best score.
void startGame();
// One iteration of the frame loop. False when the loop ends (at its first
// presentation, message processing or clearing).
bool runTick();
// Ends the library; the program then returns 0.
void endGame();
// The whole program: start-up, the loop until it ends, the end.
int runGame();

// The SceneRoundStart handler.
void startRound();

// Program-start values of every piece of game state, so one process can run
// several games (the tests do).
void resetGameState();
