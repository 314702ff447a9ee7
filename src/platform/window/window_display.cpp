#include "platform/window/window_display.h"

#include "platform/shared/canvas.h"
#include "platform/web/window_host.h"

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

SdlPtr<SDL_Window> openWindow(const window::Config &config) {
  // The display it was last on, while there is one of that number.
  const int display = config.player.display < SDL_GetNumVideoDisplays()
                          ? config.player.display
                          : 0;
  int scale = 1;
  SDL_Rect usable{};
  const bool knowsDesktop = SDL_GetDisplayUsableBounds(display, &usable) == 0;
  if (config.scale > 1 && knowsDesktop)
    scale = fittingScale(config.scale, usable.w, usable.h);
  int width = scale * kScreenWidth;
  int height = scale * kScreenHeight;
  const Uint32 flags =
      host::windowFlags() |
      (config.fullscreen ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : 0u);
  // The size it was left at, as far as the desktop still holds it.
  if ((flags & SDL_WINDOW_RESIZABLE) != 0 && config.player.windowWidth > 0 &&
      config.player.windowHeight > 0) {
    width = config.player.windowWidth;
    height = config.player.windowHeight;
    if (knowsDesktop) {
      width = std::min(width, usable.w);
      height = std::min(height, usable.h);
    }
  }
  SdlPtr<SDL_Window> window(SDL_CreateWindow(
      "seahaul", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
      SDL_WINDOWPOS_CENTERED_DISPLAY(display), width, height, flags));
  if (window)
    matchPointerToWindow(window.get());
  return window;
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
