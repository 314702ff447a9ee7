// The one door between the game and the machine. Every call the game makes to
// the window, the keyboard, pictures, text, sound or the random generator goes
// through these functions; two backends implement them (a real window, and a
// headless one for the simulator and the tests), chosen at link time.
#pragma once

#include "platform/api/key_codes.h"

#include <cstdint>
#include <random>

namespace platform {

using Handle = std::int32_t;  // images, sounds, fonts; -1 and 0 are never valid
using Colour = std::uint32_t; // 0x00RRGGBB

constexpr Handle kNoHandle = -1;

// The presentation clock: present() paces the game at this rate.
constexpr int kPresentsPerSecond = 60;

// The picture the game draws, in pixels; a window shows it scaled.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

enum class PlayMode : int {
  Background = 1, // returns at once, plays once
  Loop = 3,       // repeats until stopped
};

// --- library, window, frame -------------------------------------------------
// 0 on success, -1 on failure; after a failure every other call fails.
int startLibrary();
// Stops all sound, closes the window, releases everything. Harmless twice.
int endLibrary();
// 0 when the library runs and the size is the game's 800 x 600.
int setScreenMode(int width, int height);
// Shows the back buffer (which keeps its content) and paces the game on a
// 60 Hz clock. Non-zero once the library has ended or the window is closed.
int present();
// Non-zero once the window was closed or the library ended.
int processMessages();
int clearBackBuffer();

// --- keyboard, by DirectInput scan code --------------------------------------
int readKeyboard(std::uint8_t keys[kKeyCount]);
int isKeyDown(int scanCode);

// --- pictures ----------------------------------------------------------------
Handle loadPicture(const char *path);
// Fills out[0..count) with one handle per tile, row by row. 0, or -1 on
// failure, in which case every handle in out is invalid.
int loadPictureTiles(const char *path, int count, int across, int rows,
                     int tileWidth, int tileHeight, Handle *out);
int drawPicture(int x, int y, Handle picture, int transparent);
int drawPictureCentred(int x, int y, double scale, double angle, Handle picture,
                       int transparent, int mirrored);

// --- text --------------------------------------------------------------------
// type 2 is antialiased without an edge.
Handle createFont(const char *face, int size, int type, int italic);
int drawTextInFont(int x, int y, const char *text, Colour colour, Handle font);
int drawFormattedText(int x, int y, Colour colour, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
Colour colourFromRgb(int red, int green, int blue);

// --- sound -------------------------------------------------------------------
Handle loadSound(const char *path, int copies);
int playSound(Handle sound, PlayMode mode, int fromStart);
// 1 while any copy plays, 0 when none does, -1 for an invalid handle.
int isSoundPlaying(Handle sound);
int stopSound(Handle sound);

// --- files -------------------------------------------------------------------
// The game has just written `path` (relative to its working directory) in
// full. In a browser page that is the moment to hand it to the browser's
// storage; on a desktop it is on disk already and nothing happens.
void fileSaved(const char *path);
// The game could not write `path` (`why`, one line) and has said so on
// stderr. A browser page shows no stderr to the player: it tells them.
void fileNotSaved(const char *path, const char *why);

// --- random ------------------------------------------------------------------
// The generator's whole state. The game keeps it in its own state, so that a
// copy or a reset of that carries the generator along; a replay draws the
// same numbers as the game it replays because both start from the same seed.
struct RandomState {
  std::mt19937 engine;
};

void seedRandom(RandomState &random, std::uint32_t seed);
// Uniform integer from 0 to n inclusive.
int randomUpTo(RandomState &random, int n);

} // namespace platform
