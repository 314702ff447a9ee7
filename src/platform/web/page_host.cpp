// The window in a web page: the page sizes and scales the canvas, and every
// wait hands the page back to the browser, whose events come in only then.
#include "platform/web/web_page.h"
#include "platform/web/window_host.h"

#include <emscripten.h>

namespace platform::detail::host {

void waitUntil(std::chrono::steady_clock::time_point deadline) {
  // The canvas is shown and the keys come in only while the game is away
  // (Asyncify unwinds the loop and resumes it from a timer).
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
  emscripten_sleep(left > 0 ? static_cast<unsigned>(left) : 0);
}

bool waitForEvent(SDL_Event &event, int milliseconds) {
  // SDL's own waits for events would hold the page.
  waitInPage(milliseconds);
  return SDL_PollEvent(&event) != 0;
}

Uint32 windowFlags() {
  // The page's canvas stays 800 x 600 pixels and the page scales it to the
  // screen, which the browser does once, on the graphics card where there
  // is one. A canvas as large as the screen's pixels would have every
  // picture drawn up to nine times over on a phone, by the processor
  // without WebGL; and without WebGL SDL sizes its picture in the page's
  // points, which filled one corner of a canvas of finer pixels.
  return SDL_WINDOW_SHOWN;
}

double pointsAcross(SDL_Window *) {
  // The page scales the canvas: a point is what the page shows it in.
  double width = 0;
  double height = 0;
  return canvasSizeOnPage(width, height) ? width : 0;
}

bool canvasShownAt(double &width, double &height) {
  return canvasSizeOnPage(width, height);
}

bool holdsWhileHidden() { return true; }

bool decodesWhereItPlays() { return true; }

bool startedByTouch() { return pageStartedByTouch(); }

void libraryEnded(bool played) {
  // The page hears of the first end only: Exit in the menu ends the library
  // and the frame loop ends it again; a game that could not start ends it
  // once, with no session.
  static bool pageTold = false;
  if (!pageTold) {
    pageTold = true;
    tellPageGameEnded(played);
  }
}

} // namespace platform::detail::host
