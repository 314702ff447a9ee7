// The window on a desktop: the player sizes it, and the game waits for its
// events and frames on the system's clock.
#include "platform/web/window_host.h"

#include <thread>

namespace platform::detail::host {

void waitUntil(std::chrono::steady_clock::time_point deadline) {
  std::this_thread::sleep_until(deadline);
}

bool waitForEvent(SDL_Event &event, int milliseconds) {
  return SDL_WaitEventTimeout(&event, milliseconds) != 0;
}

Uint32 windowFlags() {
  return SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
}

double pointsAcross(SDL_Window *window) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  return width;
}

bool canvasShownAt(double &, double &) { return false; }

bool holdsWhileHidden() { return false; }

bool decodesWhereItPlays() { return false; }

bool startedByTouch() { return false; }

void libraryEnded(bool) {}

} // namespace platform::detail::host
