#include "platform/window/lost_display.h"

#include "platform/os/standard_streams.h"

#include <SDL.h>

#include <cstring>

#if defined(SEAHAUL_X11)
#include <X11/Xlib.h>
#endif

namespace platform::detail {

#if defined(SEAHAUL_X11)

namespace {

int displayLost(Display *) {
  // The handler runs inside Xlib: nothing may touch the connection again.
  endAtOnce("seahaul: the display went away\n", 1);
}

} // namespace

void endGameOnLostDisplay() {
  const char *driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0)
    return;
  // Whether Xlib first reads or first writes on the dead connection is
  // timing; a write would otherwise end the game by SIGPIPE, silently.
  letWritesFail();
  XSetIOErrorHandler(displayLost);
}

#else

void endGameOnLostDisplay() {}

#endif

} // namespace platform::detail
