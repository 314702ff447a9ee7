// How the window shows the game's 800 x 600 picture: any window size with
// the shape kept (black bars where the shapes differ), desktop fullscreen,
// and the display's real pixels on a desktop that scales (HiDPI).
#pragma once

#include "platform/shared/sdl_ptr.h"
#include "platform/window/window_config.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform::detail {

// Hints that must be given before the video subsystem starts.
void prepareDisplay();

// The largest whole scale up to wanted at which a window of scale x 800 by
// scale x 600 fits in a usable area of the given size; at least 1.
int fittingScale(int wanted, int usableWidth, int usableHeight);
// Where the picture goes in an output of the given size in pixels: as large
// as fits with its shape kept, centred.
SDL_Rect fitPicture(int outputWidth, int outputHeight);

// The canvas's own size in the page, which shows it at `shownWidth` by
// `shownHeight` points: the picture's 800 x 600 alone, or, with the touch
// controls, the shape the page shows it in, at about the picture's pixels,
// so that the buttons have the bars beside or below the picture to sit in.
SDL_Point canvasForPage(double shownWidth, double shownHeight, bool touchShown);

SdlPtr<SDL_Window> openWindow(const window::Config &config);

void toggleFullscreen(SDL_Window *window);
// The pointer hides in fullscreen however the window got there (a window
// manager's own shortcut too).
void matchPointerToWindow(SDL_Window *window);

// Black bars and the picture scaled into `place` of the window's back
// buffer.
void drawPicture(SDL_Renderer *renderer, SDL_Texture *picture,
                 const SDL_Rect &place);

// The picture the window shows, kept to tell whether a new one differs: the
// game draws the still title anew every tick, and comparing costs far less
// than uploading and presenting the same picture again.
class ShownPicture {
public:
  // True when picture differs from the one shown (or nothing is, or the
  // window must be drawn again); it is then remembered as shown.
  bool changesTo(const SDL_Surface &picture);
  // After a resize or an expose: the next picture is shown whatever it is.
  void forget() { pixels_.clear(); }

private:
  std::vector<std::uint8_t> pixels_;
};

} // namespace platform::detail
