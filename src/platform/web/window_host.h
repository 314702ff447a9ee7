// What the window backend does differently where it runs: in a desktop's
// window or in a web page's canvas. Each place answers these in its own
// file, and the build links one, as it links one way of keeping saved
// files: platform/window/desktop_host.cpp, or platform/web/page_host.cpp in
// the browser build. The window's own files then hold no code for one place
// only.
#pragma once

#include <SDL.h>

#include <chrono>

namespace platform::detail::host {

// The frame clock's wait. In the page it is also the game's turn to hand
// the page back to the browser.
void waitUntil(std::chrono::steady_clock::time_point deadline);

// While the game is held: waits up to `milliseconds` for an event and takes
// it into `event`; false when none came.
bool waitForEvent(SDL_Event &event, int milliseconds);

// The flags the window opens with. A resizable window is the player's to
// size, and opens at the size they left it.
Uint32 windowFlags();

// The size the player sees the window's output at, in points (a display
// that scales by 2 shows 2 pixels a point); 0 when not known.
double pointsAcross(SDL_Window *window);

// The size the page shows the canvas at, in the page's points; false on a
// desktop, and while the page has not laid the canvas out.
bool canvasShownAt(double &width, double &height);

// True where a hidden window holds the game as a minimised one does (a
// page in a tab that is not shown).
bool holdsWhileHidden();

// True where sounds decode where they first play rather than on the worker
// (no threads): a long tune's start then waits for its tick's picture.
bool decodesWhereItPlays();

// True when the player started the game with a finger: the touch controls
// show from the first picture.
bool startedByTouch();

// The library has ended (`played`: it had started). Called at every end.
void libraryEnded(bool played);

} // namespace platform::detail::host
