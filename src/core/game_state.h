// The one home of the game's state: every value that a tick reads or writes is
// a member of GameState, declared here with its value at program start, and
// the game's code reaches each one through the one GameState there is,
// `game`. The reset and the trace work from this record, so a new member can
// miss neither: resetGameState assigns a fresh GameState, and the trace keeps
// a list of every member, which a test holds to the record.
//
// To add state: add a member with its start value below; then let
// src/sim/trace.cpp either write it or say in its list why it leaves it out.
// Round-start values are game rules and stay with their code (clearFishPool,
// resetFisher).
#pragma once

#include "core/input.h"
#include "core/scene.h"
#include "platform/api/platform.h"

#include <cstdint>

// --- the fish school ---------------------------------------------------------

enum FishKind : std::int32_t {
  Egg = 1,
  YoungFish = 2,
  Tuna = 3,
  Shark = 4,
};

// A fish grows through the kinds from the first to the last; the O key can
// push one past the last, into a kind that has no form of its own.
constexpr std::int32_t kFirstKind = Egg;
constexpr std::int32_t kLastKind = Shark;

inline bool isFishKind(std::int32_t kind) {
  return kind >= kFirstKind && kind <= kLastKind;
}

struct Fish {
  std::int32_t x;
  std::int32_t y;
  std::int32_t radius;
  std::int32_t kind;
  platform::Handle sprite;
  std::int32_t alive;
  std::int32_t age;
  std::int32_t frame;
  float vx;
  float vy;
  std::uint8_t mirrored;
  std::uint8_t fed;
};

constexpr int kFishSlots = 300;

// --- the fisher --------------------------------------------------------------

struct Player {
  std::int32_t x;
  std::int32_t y;
  std::int32_t speed;
  platform::Handle sprite;
  std::int32_t frame;
  std::uint8_t mirrored;
  std::int32_t walkCounter;
};

enum NetState : std::int32_t {
  NetIdle = 0,
  NetSinking = 1,
  NetRising = 2,
};

struct Net {
  std::int32_t state;
  std::int32_t x;
  std::int32_t y;
  std::int32_t speed;
  std::int32_t reach;
  platform::Handle sprite;
  std::int32_t haul;
};

struct FoodPellet {
  std::int32_t active;
  std::int32_t x;
  std::int32_t y;
  std::int32_t vy;
  std::int32_t radius;
};

constexpr int kFoodSlots = 50;

// --- the whole state
// -----------------------------------------------------------

struct GameState {
  // The frame loop: the scene the next scene step runs, the scene whose
  // handler ran in the previous tick's scene step (-1 before the first, so a
  // handler can tell the first tick of a visit), and the keyboard record.
  std::int32_t scene = SceneTitle;
  std::int32_t previousScene = -1;
  TickInput input{};

  // The title menu: 0 Start, 1 Highscore, 2 Exit; never reset, so the cursor
  // stays put.
  std::int32_t menuSelection = 0;

  // The round end and the result screen: the best score, what the last round
  // end found, and the verdict the current visit shows.
  std::int32_t hiScore = 0;
  std::uint8_t roundEndFoundNewBest = 0;
  std::uint8_t verdictNewBest = 0;

  // The play tick: ticks since the round started, and 1 until the round's
  // READY wave has run.
  std::int32_t roundClock = 0;
  std::uint8_t readyPending = 1;

  // The school: every fish lives in one slot.
  Fish fishPool[kFishSlots]{};

  // The fisher (frame 1, facing right), the points of the current (or last)
  // round, the net, and the food pellets with the slot the next one takes.
  Player player{0, 0, 0, 0, 1, 1, 0};
  std::int32_t score = 0;
  Net net{NetIdle, 0, 0, 0, 0, 0, 0};
  FoodPellet foodRing[kFoodSlots]{};
  std::int32_t nextFood = 0;

  // The random generator, seeded at program start; a replay draws the same
  // numbers from the same seed.
  platform::RandomState random{};
  // The sea of the day's seed, or 0 for any other sea: set at program start,
  // and every round of that sea (a retry too) starts the generator from it,
  // so that all its rounds are the same sea and each can stand alone.
  std::uint32_t seaOfTheDay = 0;
};

extern GameState game;

// Program-start values of the whole game state, and the asset catalogue back
// to nothing loaded, so one process can run several games (the tests and the
// simulator do). The generator is back at its default seed too: seed it
// after the reset, not before.
void resetGameState();
