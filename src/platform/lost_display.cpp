#include "platform/lost_display.h"

#include <SDL.h>

#include <cstring>

#if defined(SEAHAUL_X11)
#include <X11/Xlib.h>
#include <unistd.h>
#endif

namespace platform::detail {

#if defined(SEAHAUL_X11)

namespace {

int displayLost(Display *) {
  // Only what is safe from anywhere: the handler runs inside Xlib.
  static const char kMessage[] = "seahaul: the display went away\n";
  [[maybe_unused]] const auto written =
      ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  ::_exit(1);
}

} // namespace

void endGameOnLostDisplay() {
  const char *driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0)
    XSetIOErrorHandler(displayLost);
}

#else

void endGameOnLostDisplay() {}

#endif

} // namespace platform::detail
