#include "platform/window/hold_loop.h"

#include "platform/web/window_host.h"
#include "platform/window/event_router.h"
#include "platform/window/pause_and_options.h"

namespace platform::detail {

namespace {

bool closingKeyHeld(Session &s) {
  if (s.hold.closingKey == SDL_SCANCODE_UNKNOWN)
    return false;
  if (SDL_GetKeyboardState(nullptr)[s.hold.closingKey] != 0)
    return true;
  s.hold.closingKey = SDL_SCANCODE_UNKNOWN;
  return false;
}

// Only an explicit loss of focus stops the game: with no window manager (a
// bare X server) focus is never announced at all.
bool held(Session &s) {
  return s.hold.minimised || s.hold.focusLost || heldByPlayer(s) ||
         closingKeyHeld(s);
}

} // namespace

bool takeEvents(Session &s) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0)
    handleEvent(s, event);
  takePageGear(s);
  if (s.config.source != nullptr && s.reads + 1 >= s.config.source->endTick())
    s.closed = true;
  while (!s.closed && held(s)) {
    if (host::waitForEvent(event, 100)) {
      handleEvent(s, event);
      while (SDL_PollEvent(&event) != 0)
        handleEvent(s, event);
    }
    takePageGear(s);
    // A phone turned while the game is held gets the new shape at once,
    // with the options or the pause's line over it.
    if (!s.hold.minimised && s.output.fitCanvasToPage(s.touch.shown()))
      showNow(s);
  }
  if (s.closed && s.config.watcher != nullptr)
    s.config.watcher->closed();
  return s.closed;
}

} // namespace platform::detail
