// Extra controls of the headless backend, for the simulator and the tests.
// Only code linked against the headless backend may include this.
#pragma once

#include "platform/api/platform.h"

#include <cstdint>
#include <string_view>

namespace platform::headless {

// Key states change only between ticks: the caller sets them before a tick.
void setKey(int scanCode, bool down);
// The window counts as closed from the next message processing on.
void closeWindowAtNextMessages();

// Rasterising costs time the trace does not need; off by default.
void setRendering(bool on);

// For a program that plays many games on one start-up (the board's
// checker): with this on, the game's end (Exit on the title) stops its ticks
// but keeps every picture and sound it loaded, and startLibrary() takes the
// same session up again at once instead of loading them afresh. Off by
// default: the simulator's end is the library's.
void keepLoadsAtEnd(bool on);

// SDL keeps a little data for each thread that calls it and frees it by
// itself only for threads it made: a thread of the caller's that started
// the library hands it back here once it is done with SDL for now.
void releaseThreadData();
// Writes the back buffer as it would be shown; false on failure.
bool saveBackBuffer(const char *pngPath);
// A copy of the back buffer's pixels as 0x00RRGGBB, 800 x 600, row-major.
// Returns the number of pixels copied.
int copyBackBuffer(std::uint32_t *out, int capacity);

// One presentation lasts 1/60 s of simulated time (sound lengths use it).
int presentCount();
void resetPresentCount();

// Every call the game makes, recorded while recording is on.
enum class CallKind : std::uint8_t { At, Centred, Text, FontText, Play, Stop };
struct Call {
  CallKind kind;
  Handle handle; // picture, font or sound
  int x;
  int y;
  int mirrored;
  Colour colour;
  char text[120]; // formatted string, NUL-terminated, truncated if longer
};
void setRecording(bool on);
int callCount();
const Call &call(int index);
void clearCalls();

// Handle bookkeeping that the trace needs: true when the handle names a
// loaded picture / sound.
bool isLoadedPicture(Handle h);
bool isLoadedSound(Handle h);

// Puts the backend back to its never-started state (tests run many games in
// one process).
void resetForTest();

} // namespace platform::headless
