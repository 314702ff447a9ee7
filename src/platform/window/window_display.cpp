#include "platform/window/window_display.h"

#include "platform/shared/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::detail {

void prepareDisplay() {
  // On Windows, window sizes count in the desktop's scaled points while the
  // renderer draws in real pixels, as on the other systems: the window
  // covers the same share of the screen at any desktop scale, and the
  // picture is scaled once, by us, instead of again by the desktop.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
  // A fullscreen window stays when the player looks elsewhere; the game
  // holds still while it has no focus anyway.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // In the page, the frame clock's wait is the one place the game hands the
  // browser back. SDL would also do so inside each present and each of its
  // own waits, which Asyncify would then have to be able to pause in: every
  // function SDL can reach through a pointer, half the program, slower and
  // larger (the build tells Asyncify to ignore calls through pointers).
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
}

int fittingScale(int wanted, int usableWidth, int usableHeight) {
  return std::max(1, std::min({wanted, usableWidth / kScreenWidth,
                               usableHeight / kScreenHeight}));
}

SDL_Rect fitPicture(int outputWidth, int outputHeight) {
  // Whichever side limits: width / height against 4 / 3, in integers.
  int width = outputWidth;
  int height = outputWidth * kScreenHeight / kScreenWidth;
  if (height > outputHeight) {
    height = outputHeight;
    width = outputHeight * kScreenWidth / kScreenHeight;
  }
  return {(outputWidth - width) / 2, (outputHeight - height) / 2, width,
          height};
}

SDL_Point canvasForPage(double shownWidth, double shownHeight,
                        bool touchShown) {
  if (!touchShown || !(shownWidth >= 1) || !(shownHeight >= 1))
    return {kScreenWidth, kScreenHeight};
  // Not the screen's own pixels: every picture would be drawn up to nine
  // times over on a phone. The picture's own size is sharp enough, and a
  // sliver of a screen (a split view) still gets a canvas of sane size.
  const double scale =
      std::min(shownWidth / kScreenWidth, shownHeight / kScreenHeight);
  const auto side = [scale](double shown, int least) {
    return std::clamp(static_cast<int>(std::lround(shown / scale)), least,
                      4 * least);
  };
  return {side(shownWidth, kScreenWidth), side(shownHeight, kScreenHeight)};
}

SdlPtr<SDL_Window> openWindow(const window::Options &options) {
  // The display it was last on, while there is one of that number.
  const int display = options.player.display < SDL_GetNumVideoDisplays()
                          ? options.player.display
                          : 0;
  int scale = 1;
  SDL_Rect usable{};
  const bool knowsDesktop = SDL_GetDisplayUsableBounds(display, &usable) == 0;
  if (options.scale > 1 && knowsDesktop)
    scale = fittingScale(options.scale, usable.w, usable.h);
  int width = scale * kScreenWidth;
  int height = scale * kScreenHeight;
#if defined(__EMSCRIPTEN__)
  // The page's canvas stays 800 x 600 pixels and the page scales it to the
  // screen, which the browser does once, on the graphics card where there
  // is one. A canvas as large as the screen's pixels would have every
  // picture drawn up to nine times over on a phone, by the processor
  // without WebGL; and without WebGL SDL sizes its picture in the page's
  // points, which filled one corner of a canvas of finer pixels.
  Uint32 flags = SDL_WINDOW_SHOWN;
#else
  // The size it was left at, as far as the desktop still holds it.
  if (options.player.windowWidth > 0 && options.player.windowHeight > 0) {
    width = options.player.windowWidth;
    height = options.player.windowHeight;
    if (knowsDesktop) {
      width = std::min(width, usable.w);
      height = std::min(height, usable.h);
    }
  }
  Uint32 flags =
      SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
  if (options.fullscreen)
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SdlPtr<SDL_Window> window(SDL_CreateWindow(
      "seahaul", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
      SDL_WINDOWPOS_CENTERED_DISPLAY(display), width, height, flags));
  if (window)
    matchPointerToWindow(window.get());
  return window;
}

bool togglesFullscreen(const SDL_KeyboardEvent &key) {
  const SDL_Scancode code = key.keysym.scancode;
  if (code == SDL_SCANCODE_F11)
    return true;
  return (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) &&
         (key.keysym.mod & KMOD_ALT) != 0;
}

void toggleFullscreen(SDL_Window *window) {
  const bool fullscreen =
      (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(
      window, fullscreen ? 0u : Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP});
  matchPointerToWindow(window);
}

void matchPointerToWindow(SDL_Window *window) {
  const bool fullscreen =
      (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
}

void drawPicture(SDL_Renderer *renderer, SDL_Texture *picture,
                 const SDL_Rect &place) {
  // Smooth when scaled; pixel for pixel when not.
  const bool unscaled = place.w == kScreenWidth && place.h == kScreenHeight;
  SDL_SetTextureScaleMode(picture, unscaled ? SDL_ScaleModeNearest
                                            : SDL_ScaleModeLinear);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, picture, nullptr, &place);
}

bool ShownPicture::changesTo(const SDL_Surface &picture) {
  const auto size = static_cast<std::size_t>(picture.pitch) *
                    static_cast<std::size_t>(picture.h);
  const auto *pixels = static_cast<const std::uint8_t *>(picture.pixels);
  if (pixels_.size() == size && std::memcmp(pixels_.data(), pixels, size) == 0)
    return false;
  pixels_.assign(pixels, pixels + size);
  return true;
}

} // namespace platform::detail
